#include "search/duplicates.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/statements.h"
#include "search/casefold.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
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

sqlite3 *engineOf(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot be read directly"));
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The rows of one table in the order of its name and size index, read straight from the engine:
// a million rows pass here, and only the few that have a twin become strings.
class IndexCursor final
{
    Q_DISABLE_COPY_MOVE(IndexCursor)

public:
    IndexCursor(sqlite3 *engine, SearchHit::Kind kind, const char *statement)
        : m_engine(engine)
        , m_kind(kind)
    {
        check(sqlite3_prepare_v2(engine, statement, -1, &m_statement, nullptr));
        advance();
    }
    ~IndexCursor() { sqlite3_finalize(m_statement); }

    bool atEnd() const { return m_atEnd; }
    const char *name() const { return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, 0)); }
    qint64 size() const { return sqlite3_column_int64(m_statement, 1); }
    Row row() const
    {
        return {m_kind, sqlite3_column_int64(m_statement, 3), sqlite3_column_int64(m_statement, 2),
                QString::fromUtf8(name(), sqlite3_column_bytes(m_statement, 0))};
    }
    void advance()
    {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            check(result);
        }
        m_atEnd = result == SQLITE_DONE;
    }

private:
    void check(int result) const
    {
        if (result != SQLITE_OK) {
            throw CatalogError(QString::fromUtf8(sqlite3_errmsg(m_engine)));
        }
    }

    sqlite3 *m_engine;
    SearchHit::Kind m_kind;
    sqlite3_stmt *m_statement = nullptr;
    bool m_atEnd = true;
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

// The rows whose key they share with another row. Names of A to Z alone fold as the engine's
// NOCASE does, so their equals are neighbours in the merged order of the two indexes; a name with
// any other character is folded here and gathered by its key.
QHash<Key, QList<Row>> candidateRows(const Catalog &catalog)
{
    sqlite3 *engine = engineOf(catalog);
    IndexCursor files(engine, SearchHit::File,
                      "SELECT FileName, FileSize, ID, FileID FROM Files INDEXED BY FilesByNameSize "
                      "ORDER BY FileName COLLATE NOCASE, FileSize");
    IndexCursor entries(engine, SearchHit::ZipEntry,
                        "SELECT ItemFileName, ItemUncompressed, FileID, ItemID FROM ZipInfo "
                        "INDEXED BY ZipInfoByNameSize ORDER BY ItemFileName COLLATE NOCASE, ItemUncompressed");
    QHash<Key, QList<Row>> groups;
    std::string runName;
    qint64 runSize = 0;
    QList<Row> run;
    const auto closeRun = [&] {
        if (run.size() > 1) {
            groups[{foldedName(run.first().name), runSize}].append(run);
        }
        run.clear();
    };
    while (!files.atEnd() || !entries.atEnd()) {
        const bool fileFirst = entries.atEnd() || (!files.atEnd() && compareKeys(files.name(), files.size(),
                                                                                 entries.name(), entries.size()) <= 0);
        IndexCursor &cursor = fileFirst ? files : entries;
        const char *name = cursor.name();
        if (!isAscii(name)) {
            const Row row = cursor.row();
            groups[{foldedName(row.name), cursor.size()}].append(row);
        } else if (!run.isEmpty() && compareKeys(runName.c_str(), runSize, name, cursor.size()) == 0) {
            run.append(cursor.row());
        } else {
            closeRun();
            runName = name;
            runSize = cursor.size();
            run.append(cursor.row());
        }
        cursor.advance();
    }
    closeRun();
    return groups;
}

// A few letters outside A to Z fold into it (the Kelvin sign into k): the rows of such a key
// that are of A to Z alone, and had no equal of their own, are read again here.
void addAsciiEquals(const Catalog &catalog, const Key &key, QList<Row> &rows)
{
    static const QList<std::pair<SearchHit::Kind, QString>> statements = {
        {SearchHit::File, QStringLiteral("SELECT FileID, ID, FileName FROM Files "
                                         "WHERE FileName = ? COLLATE NOCASE AND FileSize = ?")},
        {SearchHit::ZipEntry, QStringLiteral("SELECT ItemID, FileID, ItemFileName FROM ZipInfo "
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
            Row row{kind, query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString()};
            if (!known.contains({row.kind, row.id})) {
                rows.append(std::move(row));
            }
        }
    }
}

QHash<qint64, QString> allDiskNames(const Catalog &catalog)
{
    QSqlQuery query = CatalogStatements::prepare(catalog, QStringLiteral("SELECT ID, DiskName FROM DISKS"));
    CatalogStatements::execute(query);
    QHash<qint64, QString> names;
    while (query.next()) {
        names.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    return names;
}

QHash<qint64, FileRecord> filesById(const Catalog &catalog, const QList<qint64> &ids)
{
    QHash<qint64, FileRecord> files;
    for (FileRecord &file : catalog.filesWithIds(ids)) {
        const qint64 id = file.FileID;
        files.insert(id, std::move(file));
    }
    return files;
}

} // namespace

QList<DuplicateGroup> findDuplicates(const Catalog &catalog)
{
    QHash<Key, QList<Row>> candidates = candidateRows(catalog);
    QList<qint64> fileIds;
    for (auto group = candidates.begin(); group != candidates.end(); ++group) {
        const QString &folded = group.key().first;
        if (std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; }) &&
            std::any_of(group->cbegin(), group->cend(),
                        [](const Row &row) { return !isAscii(row.name.toUtf8().constData()); })) {
            addAsciiEquals(catalog, group.key(), *group);
        }
        for (const Row &row : std::as_const(*group)) {
            fileIds.append(row.kind == SearchHit::File ? row.id : row.holder);
        }
    }
    const QHash<qint64, FileRecord> files = filesById(catalog, fileIds);
    const QHash<qint64, QString> disks = allDiskNames(catalog);

    QList<DuplicateGroup> groups;
    for (auto group = candidates.cbegin(); group != candidates.cend(); ++group) {
        DuplicateGroup duplicate;
        duplicate.size = group.key().second;
        QSet<qint64> onDisks;
        for (const Row &row : *group) {
            // A file is its own Files row; an entry lies in its archive's.
            const FileRecord file = files.value(row.kind == SearchHit::File ? row.id : row.holder);
            DuplicateCopy copy;
            copy.hit.kind = row.kind;
            copy.hit.name = row.name;
            copy.hit.diskId = file.ID;
            copy.hit.fileId = file.FileID;
            copy.hit.itemId = row.kind == SearchHit::ZipEntry ? row.id : 0;
            copy.hit.container = row.kind == SearchHit::File ? disks.value(file.ID) : file.FileName;
            copy.diskName = disks.value(file.ID);
            copy.path = file.FilePath;
            onDisks.insert(file.ID);
            duplicate.copies.append(std::move(copy));
        }
        if (onDisks.size() < 2) {
            continue;
        }
        std::sort(duplicate.copies.begin(), duplicate.copies.end(), [](const DuplicateCopy &l, const DuplicateCopy &r) {
            return std::tuple(l.diskName.toCaseFolded(), l.hit.diskId, l.path, l.hit.container, l.hit.name) <
                   std::tuple(r.diskName.toCaseFolded(), r.hit.diskId, r.path, r.hit.container, r.hit.name);
        });
        duplicate.name = duplicate.copies.first().hit.name;
        groups.append(std::move(duplicate));
    }
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup &l, const DuplicateGroup &r) {
        if (l.copies.size() != r.copies.size()) {
            return l.copies.size() > r.copies.size();
        }
        return std::tuple(foldedName(l.name), l.size) < std::tuple(foldedName(r.name), r.size);
    });
    return groups;
}

QStringList duplicateHeadings()
{
    return {QStringLiteral("Group"), QStringLiteral("Name"),   QStringLiteral("Size"),   QStringLiteral("Disk ID"),
            QStringLiteral("Disk"),  QStringLiteral("Folder"), QStringLiteral("Archive")};
}

QStringList duplicateFields(qsizetype groupNumber, const DuplicateGroup &group, const DuplicateCopy &copy)
{
    return {QString::number(groupNumber),
            copy.hit.name,
            QString::number(group.size),
            QString::number(copy.hit.diskId),
            copy.diskName,
            copy.path,
            copy.hit.kind == SearchHit::ZipEntry ? copy.hit.container : QString()};
}
