#include "search/duplicates.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/enginehandle.h"
#include "catalog/statements.h"
#include "search/casefold.h"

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
    // Binds a text to the parameter of that number, from 1, for the next run.
    void bind(int parameter, const std::string &value)
    {
        check(sqlite3_bind_text(m_statement, parameter, value.c_str(), int(value.size()), SQLITE_TRANSIENT));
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
    // A text column's length in bytes, asked for after its text.
    std::size_t bytes(int column) const { return std::size_t(sqlite3_column_bytes(m_statement, column)); }
    QString string(int column) const { return QString::fromUtf8(text(column), qsizetype(bytes(column))); }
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

    // Whether the read is the search's own: the caller had no unit of work open.
    bool own() const { return m_own; }

private:
    sqlite3 *m_engine;
    bool m_own;
};

// The rows of one table in the order of its name and size index, taken out of the engine in one
// go, so that the merge of the two tables looks at memory alone: the names and folders one after
// another in one buffer, each ended by a NUL, and beside them each row's size, identity (FileID,
// or ItemID) and holder (the disk, or the archive's FileID).
struct IndexRows
{
    struct Entry
    {
        qint64 size = 0;
        qint64 id = 0;
        qint64 holder = 0;
        std::size_t name = 0; // where the name starts in text
        std::size_t path = 0; // where the folder starts in text (an entry's is empty)
        bool ascii = true;    // the name is of ASCII alone
    };

    SearchHit::Kind kind = SearchHit::File;
    std::string text;
    std::vector<Entry> entries;

    const char *name(std::size_t at) const { return text.data() + entries[at].name; }
    Row row(std::size_t at) const
    {
        const Entry &entry = entries[at];
        return {kind, entry.id, entry.holder, QString::fromUtf8(name(at)), QString::fromUtf8(text.data() + entry.path)};
    }
};

bool isAscii(const char *text, std::size_t bytes)
{
    return std::all_of(text, text + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// One table's name and size index: what a row gives (name, size, holder, identity and folder),
// its name column, and its order.
struct NameSizeIndex
{
    SearchHit::Kind kind;
    const char *select;
    const char *name;
    const char *order;
};

const NameSizeIndex filesIndex{SearchHit::File,
                               "SELECT FileName, FileSize, ID, FileID, FilePath FROM Files INDEXED BY FilesByNameSize",
                               "FileName", "FileName COLLATE NOCASE, FileSize"};
const NameSizeIndex entriesIndex{
    SearchHit::ZipEntry,
    "SELECT ItemFileName, ItemUncompressed, FileID, ItemID, '' FROM ZipInfo INDEXED BY ZipInfoByNameSize",
    "ItemFileName", "ItemFileName COLLATE NOCASE, ItemUncompressed"};

// The names from one name (the engine's NOCASE order) to before another; without one, that end is
// open. All names equal but for the case of A to Z fall in one range.
struct NameRange
{
    std::optional<std::string> from;
    std::optional<std::string> to;
};

// The rows of one index whose names lie in the range.
IndexRows readIndex(sqlite3 *engine, const NameSizeIndex &table, const NameRange &range)
{
    std::string statement = table.select;
    std::vector<const std::string *> bounds;
    const auto bound = [&](const std::optional<std::string> &end, const char *comparison) {
        if (end) {
            statement +=
                std::string(bounds.empty() ? " WHERE " : " AND ") + table.name + " COLLATE NOCASE " + comparison + " ?";
            bounds.push_back(&*end);
        }
    };
    bound(range.from, ">=");
    bound(range.to, "<");
    statement += std::string(" ORDER BY ") + table.order;
    IndexRows index;
    index.kind = table.kind;
    EngineStatement rows(engine, statement.c_str());
    for (std::size_t parameter = 0; parameter < bounds.size(); ++parameter) {
        rows.bind(int(parameter) + 1, *bounds[parameter]);
    }
    // A text column's bytes, counted after the text is fetched, as the engine asks.
    const auto append = [&](int column) {
        const std::size_t at = index.text.size();
        const char *text = rows.text(column);
        const std::size_t bytes = rows.bytes(column);
        index.text.append(text ? text : "", bytes).push_back('\0');
        return at;
    };
    for (rows.advance(); !rows.atEnd(); rows.advance()) {
        IndexRows::Entry entry;
        entry.size = rows.integer(1);
        entry.id = rows.integer(3);
        entry.holder = rows.integer(2);
        entry.name = append(0);
        entry.ascii = isAscii(index.text.data() + entry.name, index.text.size() - entry.name - 1);
        entry.path = append(4);
        index.entries.push_back(entry);
    }
    return index;
}

// The order of both indexes: the name with A to Z folded (the engine's NOCASE), then the size.
int compareKeys(const char *leftName, qint64 leftSize, const char *rightName, qint64 rightSize)
{
    if (const int order = sqlite3_stricmp(leftName, rightName); order != 0) {
        return order;
    }
    return leftSize < rightSize ? -1 : (leftSize > rightSize ? 1 : 0);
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

// Where the merge of the two indexes has come to in one of them.
struct IndexPlace
{
    const IndexRows *index = nullptr;
    std::size_t at = 0;

    bool atEnd() const { return at == index->entries.size(); }
    const IndexRows::Entry &entry() const { return index->entries[at]; }
    const char *name() const { return index->name(at); }
    Row row() const { return index->row(at); }
};

Candidates candidateRows(const IndexRows &fileRows, const IndexRows &entryRows)
{
    IndexPlace files{&fileRows};
    IndexPlace entries{&entryRows};
    Candidates groups;
    // The last row of A to Z alone, and the run of rows of its key so far, which it begins once a
    // second joins it.
    std::optional<IndexPlace> last;
    QList<Row> run;
    const auto closeRun = [&] {
        if (!run.isEmpty()) {
            groups.runs.append({{foldedAscii(run.first().name), last->entry().size}, std::move(run)});
            run = {};
        }
    };
    while (!files.atEnd() || !entries.atEnd()) {
        const bool fileFirst =
            entries.atEnd() || (!files.atEnd() && compareKeys(files.name(), files.entry().size, entries.name(),
                                                              entries.entry().size) <= 0);
        IndexPlace &place = fileFirst ? files : entries;
        const IndexRows::Entry &entry = place.entry();
        if (!entry.ascii) {
            Row row = place.row();
            groups.folded[{foldedName(row.name), entry.size}].append(std::move(row));
        } else if (last && last->entry().size == entry.size && sqlite3_stricmp(last->name(), place.name()) == 0) {
            if (run.isEmpty()) {
                run.append(last->row());
            }
            run.append(place.row());
        } else {
            closeRun();
            last = place;
        }
        ++place.at;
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

// Adds the CRCs of the entries among the rows, those that have one, read by their ItemIDs: only
// the copies' few, so the pass over the indexes needs no column outside them. They are read in
// ItemID order, each page of the table read once.
void addEntryCrcs(CopyLookups &lookups, const QList<const QList<Row> *> &groups, QHash<qint64, quint32> &crcs)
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
    lookups.addCrcs(items, crcs);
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

// The disks' names, and as the copies are ordered by: letter case folded.
struct DiskNames
{
    QHash<qint64, QString> names;
    QHash<qint64, QString> folded;
};

// A group with the folded name it is ordered by.
using FoundGroup = std::pair<QString, DuplicateGroup>;

// Makes the groups of the rows of one key: the copies, where the catalog tells where they lie,
// split by their CRCs, and those on more than one disk kept.
class GroupMaker final
{
public:
    GroupMaker(const DiskNames &disks, const QHash<qint64, quint32> &crcs, CopyLookups &lookups)
        : m_disks(disks)
        , m_crcs(crcs)
        , m_places(lookups)
    {}

    void add(const Key &key, const QList<Row> &rows, QList<FoundGroup> &found)
    {
        QList<DuplicateCopy> copies;
        copies.reserve(rows.size());
        for (const Row &row : rows) {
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
                          const QString leftDisk = m_disks.folded.value(l.hit.diskId);
                          const QString rightDisk = m_disks.folded.value(r.hit.diskId);
                          return std::tie(leftDisk, l.hit.diskId, l.path, l.hit.container, l.hit.name) <
                                 std::tie(rightDisk, r.hit.diskId, r.path, r.hit.container, r.hit.name);
                      });
            duplicate.name = duplicate.copies.first().hit.name;
            duplicate.size = key.second;
            found.append({key.first, std::move(duplicate)});
        }
    }

private:
    DuplicateCopy copyOf(const Row &row)
    {
        DuplicateCopy copy;
        copy.hit.kind = row.kind;
        copy.hit.name = row.name;
        if (row.kind == SearchHit::File) {
            copy.hit.diskId = row.holder;
            copy.hit.fileId = row.id;
            copy.path = row.path;
            copy.diskName = m_disks.names.value(copy.hit.diskId);
            copy.hit.container = copy.diskName;
        } else {
            const FilePlace &archive = m_places.of(row.holder);
            copy.hit.diskId = archive.disk;
            copy.hit.fileId = row.holder;
            copy.hit.itemId = row.id;
            copy.hit.container = archive.name;
            copy.path = archive.path;
            copy.diskName = m_disks.names.value(copy.hit.diskId);
            if (const auto crc = m_crcs.constFind(row.id); crc != m_crcs.cend()) {
                copy.crc = *crc;
            }
        }
        return copy;
    }

    const DiskNames &m_disks;
    const QHash<qint64, quint32> &m_crcs;
    FilePlaces m_places;
};

// What the pass over one range of names finds: the groups of its runs, and the rows of names
// beyond A to Z, which are gathered with the other ranges' before they are made groups.
struct RangeGroups
{
    QList<FoundGroup> found;
    QHash<Key, QList<Row>> folded;
};

RangeGroups rangeGroups(sqlite3 *engine, const NameRange &range, const DiskNames &disks)
{
    // One read for the whole range, its lock taken once: a connection of its own would else take
    // it again for each statement, and could wait behind a writer that waits for the catalog's
    // read to end.
    const ReadTransaction read(engine);
    Candidates candidates = candidateRows(readIndex(engine, filesIndex, range), readIndex(engine, entriesIndex, range));
    QList<const QList<Row> *> runs;
    for (const auto &[key, rows] : std::as_const(candidates.runs)) {
        runs.append(&rows);
    }
    EngineLookups lookups(engine);
    QHash<qint64, quint32> crcs;
    addEntryCrcs(lookups, runs, crcs);
    RangeGroups groups;
    GroupMaker maker(disks, crcs, lookups);
    for (const auto &[key, rows] : std::as_const(candidates.runs)) {
        maker.add(key, rows, groups.found);
    }
    groups.folded = std::move(candidates.folded);
    return groups;
}

// Ranges of the names of both indexes that hold about as many rows each: their bounds are taken
// from names read at rows spread evenly over each table's row numbers, as many of a table as its
// share of them. Names equal but for the case of A to Z are one bound.
QList<NameRange> nameRanges(sqlite3 *engine, int count)
{
    constexpr int samples = 64;
    const std::pair<const char *, const char *> tables[] = {
        {"SELECT (SELECT min(FileID) FROM Files), (SELECT max(FileID) FROM Files)",
         "SELECT FileName FROM Files WHERE FileID >= ? LIMIT 1"},
        {"SELECT (SELECT min(ItemID) FROM ZipInfo), (SELECT max(ItemID) FROM ZipInfo)",
         "SELECT ItemFileName FROM ZipInfo WHERE ItemID >= ? LIMIT 1"}};
    std::pair<qint64, qint64> spans[2];
    qint64 total = 0;
    for (int table = 0; table < 2; ++table) {
        EngineStatement span(engine, tables[table].first);
        span.advance();
        spans[table] = {span.integer(0), span.isNull(0) ? 0 : span.integer(1) - span.integer(0) + 1};
        total += spans[table].second;
    }
    std::vector<std::string> names;
    for (int table = 0; table < 2 && total > 0; ++table) {
        EngineStatement name(engine, tables[table].second);
        const auto [first, span] = spans[table];
        const qint64 taken = (span * samples + total - 1) / total;
        for (qint64 sample = 0; sample < taken; ++sample) {
            for (name.rerun(first + span * sample / taken); !name.atEnd(); name.advance()) {
                names.emplace_back(name.text(0), name.bytes(0));
            }
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string &l, const std::string &r) { return sqlite3_stricmp(l.c_str(), r.c_str()) < 0; });
    QList<NameRange> ranges{{}};
    for (int range = 1; range < count; ++range) {
        const std::size_t at = names.size() * std::size_t(range) / std::size_t(count);
        if (at < names.size() &&
            (!ranges.last().from || sqlite3_stricmp(ranges.last().from->c_str(), names[at].c_str()) < 0)) {
            ranges.last().to = names[at];
            ranges.append({names[at], {}});
        }
    }
    return ranges;
}

// The groups of every range of names. The ranges are read at once, each on a kept thread and a
// side connection of the catalog's (kept between passes and searches) that waits for a writer as
// long as the catalog's does; the catalog's read, begun before, keeps any writer from changing the
// file meanwhile. Inside the caller's unit of
// work all is read on the catalog's connection, which alone sees what that work has written.
QList<RangeGroups> allRangeGroups(const Catalog &catalog, sqlite3 *engine, bool callersWork, const DiskNames &disks)
{
    if (callersWork) {
        return {rangeGroups(engine, {}, disks)};
    }
    // The engine's walk of the rows is most of the pass: each of eight ranges read at once takes
    // about an eighth of it.
    constexpr int threads = 8;
    const QList<NameRange> ranges = nameRanges(engine, threads);
    const SideConnection::Place place = SideConnection::Place::of(engine);
    std::vector<std::unique_ptr<SideRead<RangeGroups>>> apart;
    for (const NameRange &range : ranges) {
        apart.push_back(
            std::make_unique<SideRead<RangeGroups>>(catalog.sideConnections(), place, [&range, &disks](sqlite3 *side) {
                return rangeGroups(side, range, disks);
            }));
    }
    QList<RangeGroups> all;
    for (const std::unique_ptr<SideRead<RangeGroups>> &range : apart) {
        all.append(range->get());
    }
    return all;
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
    // The disks are read first: the catalog's read has then begun, and no writer can change the
    // catalog before the pass has read both indexes.
    DiskNames disks;
    disks.names = lookups->diskNames();
    for (auto disk = disks.names.cbegin(); disk != disks.names.cend(); ++disk) {
        disks.folded.insert(disk.key(), disk->toCaseFolded());
    }
    QList<RangeGroups> ranges = server ? QList<RangeGroups>{{{}, serverCandidateRows(catalog).folded}}
                                       : allRangeGroups(catalog, engine, !read->own(), disks);
    QHash<Key, QList<Row>> folded;
    for (RangeGroups &range : ranges) {
        for (auto group = range.folded.begin(); group != range.folded.end(); ++group) {
            folded[group.key()].append(std::move(*group));
        }
    }
    // A few letters outside A to Z fold into it (the Kelvin sign into k): the rows of A to Z alone
    // of such a key are read again into its folded group, whose run of them is then no group of
    // its own.
    QSet<Key> readAgain;
    for (auto group = folded.begin(); group != folded.end(); ++group) {
        if (!server && isAscii(group.key().first)) {
            addAsciiEquals(catalog, group.key(), *group);
            readAgain.insert(group.key());
        }
    }
    QList<FoundGroup> found;
    for (RangeGroups &range : ranges) {
        for (FoundGroup &group : range.found) {
            if (readAgain.isEmpty() || !readAgain.contains({group.first, group.second.size})) {
                found.append(std::move(group));
            }
        }
    }
    QList<const QList<Row> *> foldedRows;
    for (auto group = folded.cbegin(); group != folded.cend(); ++group) {
        foldedRows.append(&group.value());
    }
    QHash<qint64, quint32> crcs;
    addEntryCrcs(*lookups, foldedRows, crcs);
    GroupMaker maker(disks, crcs, *lookups);
    for (auto group = folded.cbegin(); group != folded.cend(); ++group) {
        maker.add(group.key(), group.value(), found);
    }
    std::sort(found.begin(), found.end(), [](const auto &l, const auto &r) {
        if (l.second.copies.size() != r.second.copies.size()) {
            return l.second.copies.size() > r.second.copies.size();
        }
        return std::tie(l.first, l.second.size, l.second.crc) < std::tie(r.first, r.second.size, r.second.crc);
    });
    QList<DuplicateGroup> groups;
    groups.reserve(found.size());
    for (auto &[name, group] : found) {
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
