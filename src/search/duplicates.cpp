#include "search/duplicates.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/statements.h"
#include "search/casefold.h"
#include "catalog/enginehandle.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A file or an entry as the pass meets it: its identity (FileID, or ItemID) and what holds it
// (the disk, or the archive's FileID).
struct Row
{
    SearchHit::Kind kind = SearchHit::File;
    qint64 id = 0;
    qint64 holder = 0;
    QString name;
    QString path; // a file's folder; an entry's is its archive's
};

using Key = std::pair<QString, qint64>; // the case-folded name and the size

QString foldedName(const QString &name)
{
    QList<uint> characters = name.toUcs4();
    for (uint &character : characters) {
        character = foldedCase(character);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
}

// A statement run straight on the engine: a million rows pass through the search, and only the
// few that have a twin become strings.
class EngineStatement final
{
    Q_DISABLE_COPY_MOVE(EngineStatement)

public:
    EngineStatement(sqlite3 *engine, const char *statement)
        : m_engine(engine)
    {
        check(sqlite3_prepare_v2(engine, statement, -1, &m_statement, nullptr));
    }
    ~EngineStatement() { sqlite3_finalize(m_statement); }

    // Runs the statement again with one bound integer.
    void rerun(qint64 value) { rerun(&value, 1); }
    // Runs the statement again with the integers bound in their order.
    void rerun(const qint64 *values, int count)
    {
        sqlite3_reset(m_statement);
        for (int i = 0; i < count; ++i) {
            check(sqlite3_bind_int64(m_statement, i + 1, values[i]));
        }
        advance();
    }
    void advance()
    {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            check(result);
        }
        m_atEnd = result == SQLITE_DONE;
    }
    bool atEnd() const { return m_atEnd; }
    const char *text(int column) const
    {
        return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    }
    QString string(int column) const
    {
        return QString::fromUtf8(text(column), sqlite3_column_bytes(m_statement, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    void check(int result) const
    {
        if (result != SQLITE_OK) {
            throw CatalogError(QString::fromUtf8(sqlite3_errmsg(m_engine)));
        }
    }

    sqlite3 *m_engine;
    sqlite3_stmt *m_statement = nullptr;
    bool m_atEnd = true;
};

// One read of the catalog for the whole search, unless the caller has one open: without it each
// lookup of the thousands that follow the pass would take the file's lock again and check its
// pages still hold, a look at the file each time.
class ReadTransaction final
{
    Q_DISABLE_COPY_MOVE(ReadTransaction)

public:
    explicit ReadTransaction(sqlite3 *engine)
        : m_engine(engine)
        , m_own(sqlite3_get_autocommit(engine) != 0)
    {
        if (m_own && sqlite3_exec(engine, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw CatalogError(QString::fromUtf8(sqlite3_errmsg(engine)));
        }
    }
    // Nothing was written: the end of the read is all that is left to do, however the search ended.
    ~ReadTransaction()
    {
        if (m_own) {
            sqlite3_exec(m_engine, "COMMIT", nullptr, nullptr, nullptr);
        }
    }

private:
    sqlite3 *m_engine;
    bool m_own;
};

// One table's rows in the order of its name and size index: name, size, holder, identity.
// The current row's name and size are read once, as the merge looks at them more than once.
struct IndexCursor
{
    SearchHit::Kind kind;
    EngineStatement rows;
    const char *name = nullptr;
    qint64 size = 0;

    void advance()
    {
        rows.advance();
        if (!rows.atEnd()) {
            name = rows.text(0);
            size = rows.integer(1);
        }
    }
    Row row() const { return {kind, rows.integer(3), rows.integer(2), rows.string(0), rows.string(4)}; }
};

// The order of both indexes: the name with A to Z folded (the engine's NOCASE), then the size.
int compareKeys(const char *leftName, qint64 leftSize, const char *rightName, qint64 rightSize)
{
    if (const int order = sqlite3_stricmp(leftName, rightName); order != 0) {
        return order;
    }
    return leftSize < rightSize ? -1 : (leftSize > rightSize ? 1 : 0);
}

bool isAscii(const char *text)
{
    for (; *text; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The rows whose key they share with another row. Names of A to Z alone fold as the engine's
// NOCASE does, so their equals are neighbours in the merged order of the two indexes: each run of
// them is whole when the next key comes, and is kept in that order. A name with any other
// character is folded here and gathered by its key.
struct Candidates
{
    QList<std::pair<Key, QList<Row>>> runs; // names of ASCII alone
    QHash<Key, QList<Row>> folded;          // names with other characters
};

// A name of ASCII alone as foldedName folds it, without its look at every character's case.
QString foldedAscii(const QString &name)
{
    return name.toLower();
}

Candidates candidateRows(sqlite3 *engine)
{
    IndexCursor files{SearchHit::File,
                      {engine, "SELECT FileName, FileSize, ID, FileID, FilePath FROM Files "
                               "INDEXED BY FilesByNameSize ORDER BY FileName COLLATE NOCASE, FileSize"}};
    IndexCursor entries{SearchHit::ZipEntry,
                        {engine, "SELECT ItemFileName, ItemUncompressed, FileID, ItemID, '' FROM ZipInfo "
                                 "INDEXED BY ZipInfoByNameSize "
                                 "ORDER BY ItemFileName COLLATE NOCASE, ItemUncompressed"}};
    files.advance();
    entries.advance();
    Candidates groups;
    // The run of rows of one key so far; its first row is kept as it came until a second joins.
    std::string runName;
    std::string runPath;
    qint64 runSize = 0;
    Row first;
    bool running = false;
    QList<Row> run;
    const auto closeRun = [&] {
        if (!run.isEmpty()) {
            groups.runs.append({{foldedAscii(first.name), runSize}, std::move(run)});
            run = {};
        }
    };
    while (!files.rows.atEnd() || !entries.rows.atEnd()) {
        const bool fileFirst =
            entries.rows.atEnd() ||
            (!files.rows.atEnd() && compareKeys(files.name, files.size, entries.name, entries.size) <= 0);
        IndexCursor &cursor = fileFirst ? files : entries;
        const char *name = cursor.name;
        if (!isAscii(name)) {
            Row row = cursor.row();
            groups.folded[{foldedName(row.name), cursor.size}].append(std::move(row));
        } else if (running && runSize == cursor.size && sqlite3_stricmp(runName.c_str(), name) == 0) {
            if (run.isEmpty()) {
                first.name = QString::fromStdString(runName);
                first.path = QString::fromStdString(runPath);
                run.append(first);
            }
            run.append(cursor.row());
        } else {
            closeRun();
            running = true;
            runName = name;
            runSize = cursor.size;
            // An entry's folder is its archive's, looked up once it is a copy.
            runPath = cursor.kind == SearchHit::File ? cursor.rows.text(4) : "";
            first = {cursor.kind, cursor.rows.integer(3), cursor.rows.integer(2), {}, {}};
        }
        cursor.advance();
    }
    closeRun();
    return groups;
}

// On a server, whose collation the program does not rely on: the rows of a size that another row
// shares, each gathered by its folded name here.
Candidates serverCandidateRows(const Catalog &catalog)
{
    static const QString sharedSizes =
        QStringLiteral("WITH sizes AS (SELECT FileSize AS size FROM Files UNION ALL "
                       "SELECT ItemUncompressed FROM ZipInfo), "
                       "shared AS (SELECT size FROM sizes GROUP BY size HAVING count(*) > 1) ");
    static const QList<std::pair<SearchHit::Kind, QString>> statements = {
        {SearchHit::File, sharedSizes + QStringLiteral("SELECT FileName, FileSize, ID, FileID, FilePath FROM Files "
                                                       "WHERE FileSize IN (SELECT size FROM shared)")},
        {SearchHit::ZipEntry,
         sharedSizes + QStringLiteral("SELECT ItemFileName, ItemUncompressed, FileID, ItemID, '' FROM ZipInfo "
                                      "WHERE ItemUncompressed IN (SELECT size FROM shared)")},
    };
    Candidates candidates;
    for (const auto &[kind, statement] : statements) {
        QSqlQuery query = CatalogStatements::prepare(catalog, statement);
        CatalogStatements::execute(query);
        while (query.next()) {
            Row row{kind, query.value(3).toLongLong(), query.value(2).toLongLong(), query.value(0).toString(),
                    query.value(4).toString()};
            candidates.folded[{foldedName(row.name), query.value(1).toLongLong()}].append(std::move(row));
        }
    }
    return candidates;
}

// A few letters outside A to Z fold into it (the Kelvin sign into k): the rows of such a key
// that are of A to Z alone, and had no equal of their own, are read again here.
void addAsciiEquals(const Catalog &catalog, const Key &key, QList<Row> &rows)
{
    static const QList<std::pair<SearchHit::Kind, QString>> statements = {
        {SearchHit::File, QStringLiteral("SELECT FileID, ID, FileName, FilePath FROM Files "
                                         "WHERE FileName = ? COLLATE NOCASE AND FileSize = ?")},
        {SearchHit::ZipEntry, QStringLiteral("SELECT ItemID, FileID, ItemFileName, '' FROM ZipInfo "
                                             "WHERE ItemFileName = ? COLLATE NOCASE AND ItemUncompressed = ?")},
    };
    QSet<std::pair<int, qint64>> known;
    for (const Row &row : std::as_const(rows)) {
        known.insert({row.kind, row.id});
    }
    for (const auto &[kind, statement] : statements) {
        QSqlQuery query = CatalogStatements::prepare(catalog, statement);
        query.addBindValue(CatalogStatements::text(key.first));
        query.addBindValue(key.second);
        CatalogStatements::execute(query);
        while (query.next()) {
            Row row{kind, query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString(),
                    query.value(3).toString()};
            if (!known.contains({row.kind, row.id})) {
                rows.append(std::move(row));
            }
        }
    }
}

// Where an archive lies, asked for once however many of its entries are copies.
struct FilePlace
{
    qint64 disk = 0;
    QString name;
    QString path;
};

// What the groups' copies need of the catalog beyond the pass: the disks' names, where an
// archive lies, an entry's CRC.
class CopyLookups
{
public:
    virtual ~CopyLookups() = default;
    virtual QHash<qint64, QString> diskNames() = 0;
    // Empty for an archive whose row is gone.
    virtual FilePlace place(qint64 fileId) = 0;
    // Adds the CRCs of those of the entries, in ItemID order, that have one.
    virtual void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) = 0;
};

// On the catalog file, straight on the engine.
class EngineLookups final : public CopyLookups
{
public:
    explicit EngineLookups(sqlite3 *engine)
        : m_disks(engine, "SELECT ID, DiskName FROM DISKS")
        , m_place(engine, "SELECT ID, FileName, FilePath FROM Files WHERE FileID = ?")
        , m_crcs(engine, crcStatement().c_str())
    {}

    QHash<qint64, QString> diskNames() override
    {
        QHash<qint64, QString> names;
        for (m_disks.advance(); !m_disks.atEnd(); m_disks.advance()) {
            names.insert(m_disks.integer(0), m_disks.string(1));
        }
        return names;
    }
    FilePlace place(qint64 fileId) override
    {
        m_place.rerun(fileId);
        return m_place.atEnd() ? FilePlace{} : FilePlace{m_place.integer(0), m_place.string(1), m_place.string(2)};
    }
    // The entries are asked for a batch at a time: one run of the statement seeks them all, where
    // a run for each would cost more than its seek.
    void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) override
    {
        for (std::size_t from = 0; from < itemIds.size(); from += crcBatch) {
            qint64 batch[crcBatch];
            const std::size_t count = std::min(crcBatch, itemIds.size() - from);
            std::copy_n(itemIds.begin() + qsizetype(from), count, batch);
            // A short last batch asks for its last entry again.
            std::fill(batch + count, batch + crcBatch, batch[count - 1]);
            for (m_crcs.rerun(batch, crcBatch); !m_crcs.atEnd(); m_crcs.advance()) {
                if (!m_crcs.isNull(1)) {
                    crcs.insert(m_crcs.integer(0), quint32(m_crcs.integer(1)));
                }
            }
        }
    }

private:
    EngineStatement m_disks;
    EngineStatement m_place;
    static constexpr std::size_t crcBatch = 200;
    static std::string crcStatement()
    {
        std::string statement = "SELECT ItemID, ItemCRC FROM ZipInfo WHERE ItemID IN (?";
        for (std::size_t i = 1; i < crcBatch; ++i) {
            statement += ",?";
        }
        return statement + ")";
    }

    EngineStatement m_crcs;
};

// On a server, through its driver.
class ServerLookups final : public CopyLookups
{
public:
    explicit ServerLookups(const Catalog &catalog)
        : m_catalog(catalog)
        , m_place(CatalogStatements::prepare(
              catalog, QStringLiteral("SELECT ID, FileName, FilePath FROM Files WHERE FileID = ?")))
        , m_crc(CatalogStatements::prepare(catalog, QStringLiteral("SELECT ItemCRC FROM ZipInfo WHERE ItemID = ?")))
    {}

    QHash<qint64, QString> diskNames() override
    {
        QSqlQuery disks = CatalogStatements::prepare(m_catalog, QStringLiteral("SELECT ID, DiskName FROM DISKS"));
        CatalogStatements::execute(disks);
        QHash<qint64, QString> names;
        while (disks.next()) {
            names.insert(disks.value(0).toLongLong(), disks.value(1).toString());
        }
        return names;
    }
    FilePlace place(qint64 fileId) override
    {
        m_place.bindValue(0, fileId);
        CatalogStatements::execute(m_place);
        FilePlace found;
        if (m_place.next()) {
            found = {m_place.value(0).toLongLong(), m_place.value(1).toString(), m_place.value(2).toString()};
        }
        m_place.finish();
        return found;
    }
    void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) override
    {
        for (const qint64 item : itemIds) {
            m_crc.bindValue(0, item);
            CatalogStatements::execute(m_crc);
            if (m_crc.next() && !m_crc.isNull(0)) {
                crcs.insert(item, quint32(m_crc.value(0).toLongLong()));
            }
            m_crc.finish();
        }
    }

private:
    const Catalog &m_catalog;
    QSqlQuery m_place;
    QSqlQuery m_crc;
};

class FilePlaces final
{
public:
    explicit FilePlaces(CopyLookups &lookups)
        : m_lookups(lookups)
    {}
    const FilePlace &of(qint64 fileId)
    {
        auto place = m_places.find(fileId);
        if (place == m_places.end()) {
            place = m_places.insert(fileId, m_lookups.place(fileId));
        }
        return *place;
    }

private:
    CopyLookups &m_lookups;
    QHash<qint64, FilePlace> m_places;
};

// The CRCs of the entries among the rows, those that have one, read by their ItemIDs: only the
// copies' few, so the pass over the indexes needs no column outside them. They are read in ItemID
// order, each page of the table read once.
QHash<qint64, quint32> entryCrcs(CopyLookups &lookups, const QList<const QList<Row> *> &groups)
{
    std::vector<qint64> items;
    for (const QList<Row> *rows : groups) {
        for (const Row &row : *rows) {
            if (row.kind == SearchHit::ZipEntry) {
                items.push_back(row.id);
            }
        }
    }
    std::sort(items.begin(), items.end());
    QHash<qint64, quint32> crcs;
    lookups.addCrcs(items, crcs);
    return crcs;
}

// The copies of one name and size as groups: one for each CRC they hold, each also holding the
// copies whose CRC is unknown; all of them in one group when no two CRCs differ.
QList<DuplicateGroup> splitByCrc(const QList<DuplicateCopy> &copies)
{
    QList<quint32> known;
    for (const DuplicateCopy &copy : copies) {
        if (copy.crc && !known.contains(*copy.crc)) {
            known.append(*copy.crc);
        }
    }
    if (known.size() <= 1) {
        DuplicateGroup group;
        group.crc = known.isEmpty() ? std::nullopt : std::optional<quint32>(known.first());
        group.copies = copies;
        return {group};
    }
    QList<DuplicateGroup> groups;
    for (const quint32 crc : std::as_const(known)) {
        DuplicateGroup group;
        group.crc = crc;
        std::copy_if(copies.cbegin(), copies.cend(), std::back_inserter(group.copies),
                     [crc](const DuplicateCopy &copy) { return !copy.crc || *copy.crc == crc; });
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace

QList<DuplicateGroup> findDuplicates(const Catalog &catalog)
{
    // The file's pass folds only the names beyond A to Z itself; on a server every name is.
    const bool server = catalog.engine().isServer();
    sqlite3 *engine = server ? nullptr : engineOf(catalog);
    std::optional<ReadTransaction> read;
    std::unique_ptr<CopyLookups> lookups;
    if (server) {
        lookups = std::make_unique<ServerLookups>(catalog);
    } else {
        read.emplace(engine);
        lookups = std::make_unique<EngineLookups>(engine);
    }
    Candidates candidates = server ? serverCandidateRows(catalog) : candidateRows(engine);
    // Every group's rows with its key. A few letters outside A to Z fold into it (the Kelvin sign
    // into k): the rows of A to Z alone of such a key are read again into its folded group, whose
    // run of them is then no group of its own.
    QSet<Key> readAgain;
    for (auto group = candidates.folded.begin(); group != candidates.folded.end(); ++group) {
        if (!server && isAscii(group.key().first)) {
            addAsciiEquals(catalog, group.key(), *group);
            readAgain.insert(group.key());
        }
    }
    QList<std::pair<const Key *, const QList<Row> *>> keyed;
    QList<const QList<Row> *> allRows;
    for (const auto &[key, rows] : std::as_const(candidates.runs)) {
        if (readAgain.isEmpty() || !readAgain.contains(key)) {
            keyed.append({&key, &rows});
            allRows.append(&rows);
        }
    }
    for (auto group = candidates.folded.cbegin(); group != candidates.folded.cend(); ++group) {
        keyed.append({&group.key(), &group.value()});
        allRows.append(&group.value());
    }
    const QHash<qint64, QString> disks = lookups->diskNames();
    QHash<qint64, QString> foldedDisks;
    for (auto disk = disks.cbegin(); disk != disks.cend(); ++disk) {
        foldedDisks.insert(disk.key(), disk->toCaseFolded());
    }
    FilePlaces places(*lookups);
    const QHash<qint64, quint32> crcs = entryCrcs(*lookups, allRows);
    const auto copyOf = [&](const Row &row) {
        DuplicateCopy copy;
        copy.hit.kind = row.kind;
        copy.hit.name = row.name;
        if (row.kind == SearchHit::File) {
            copy.hit.diskId = row.holder;
            copy.hit.fileId = row.id;
            copy.path = row.path;
            copy.diskName = disks.value(copy.hit.diskId);
            copy.hit.container = copy.diskName;
        } else {
            const FilePlace &archive = places.of(row.holder);
            copy.hit.diskId = archive.disk;
            copy.hit.fileId = row.holder;
            copy.hit.itemId = row.id;
            copy.hit.container = archive.name;
            copy.path = archive.path;
            copy.diskName = disks.value(copy.hit.diskId);
            if (const auto crc = crcs.constFind(row.id); crc != crcs.cend()) {
                copy.crc = *crc;
            }
        }
        return copy;
    };

    // Each group with the folded name it is ordered by.
    QList<std::pair<QString, DuplicateGroup>> found;
    for (const auto &[key, rows] : std::as_const(keyed)) {
        QList<DuplicateCopy> copies;
        copies.reserve(rows->size());
        for (const Row &row : *rows) {
            copies.append(copyOf(row));
        }
        for (DuplicateGroup &duplicate : splitByCrc(copies)) {
            const qint64 firstDisk = duplicate.copies.first().hit.diskId;
            if (std::all_of(duplicate.copies.cbegin(), duplicate.copies.cend(),
                            [&](const DuplicateCopy &copy) { return copy.hit.diskId == firstDisk; })) {
                continue;
            }
            std::sort(duplicate.copies.begin(), duplicate.copies.end(),
                      [&](const DuplicateCopy &l, const DuplicateCopy &r) {
                          const QString &leftDisk = foldedDisks[l.hit.diskId];
                          const QString &rightDisk = foldedDisks[r.hit.diskId];
                          return std::tie(leftDisk, l.hit.diskId, l.path, l.hit.container, l.hit.name) <
                                 std::tie(rightDisk, r.hit.diskId, r.path, r.hit.container, r.hit.name);
                      });
            duplicate.name = duplicate.copies.first().hit.name;
            duplicate.size = key->second;
            found.append({key->first, std::move(duplicate)});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &l, const auto &r) {
        if (l.second.copies.size() != r.second.copies.size()) {
            return l.second.copies.size() > r.second.copies.size();
        }
        return std::tie(l.first, l.second.size, l.second.crc) < std::tie(r.first, r.second.size, r.second.crc);
    });
    QList<DuplicateGroup> groups;
    groups.reserve(found.size());
    for (auto &[folded, group] : found) {
        groups.append(std::move(group));
    }
    return groups;
}

QStringList duplicateHeadings()
{
    return {QStringLiteral("Group"), QStringLiteral("Name"),   QStringLiteral("Size"),    QStringLiteral("Disk ID"),
            QStringLiteral("Disk"),  QStringLiteral("Folder"), QStringLiteral("Archive"), QStringLiteral("CRC")};
}

QString crcText(const std::optional<quint32> &crc)
{
    return crc ? QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')).toUpper() : QString();
}

QStringList duplicateFields(qsizetype groupNumber, const DuplicateGroup &group, const DuplicateCopy &copy)
{
    return {QString::number(groupNumber),
            copy.hit.name,
            QString::number(group.size),
            QString::number(copy.hit.diskId),
            copy.diskName,
            copy.path,
            copy.hit.kind == SearchHit::ZipEntry ? copy.hit.container : QString(),
            crcText(copy.crc)};
}
