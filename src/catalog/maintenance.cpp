#include "catalog/maintenance.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/datsets.h"
#include "catalog/schema.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "platform/nativename.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <utility>
#include <vector>

namespace {

using CatalogStatements::isDamage;

// The compacted copy is compacted again when its search index's merge left more than this share
// of it free (1 in 32).
constexpr qint64 freeShareCompactedAgain = 32;

void run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = CatalogStatements::prepare(db, statement);
    CatalogStatements::execute(query);
}

// Runs one of the engine's checks, its values bound in order: whether it found nothing wrong. A
// check the damage itself stops has found it.
bool passesCheck(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery check(db);
    check.setForwardOnly(true);
    bool ran = check.prepare(statement);
    for (const QVariant &value : values) {
        check.addBindValue(value);
    }
    ran = ran && check.exec();
    if (!ran || !check.next()) {
        if (check.lastError().isValid() && !isDamage(check.lastError())) {
            throw CatalogError(CatalogStatements::engineText(check.lastError()));
        }
        return false;
    }
    return check.value(0).toString() == QLatin1String("ok");
}

// The catalog's tables, as its schema lists them; nothing where the schema cannot be read.
QStringList tableNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"))) {
        while (query.next()) {
            names.append(query.value(0).toString());
        }
    }
    if (query.lastError().isValid() && !isDamage(query.lastError())) {
        throw CatalogError(CatalogStatements::engineText(query.lastError()));
    }
    return query.lastError().isValid() ? QStringList() : names;
}

// The highest counter each table has handed out, so the rebuilt catalog never hands one out again.
// A damaged record of them is as good as none.
QHash<QString, qint64> counters(const QSqlDatabase &db)
{
    QHash<QString, qint64> result;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) {
        while (query.next()) {
            result.insert(query.value(0).toString(), query.value(1).toLongLong());
        }
    }
    if (query.lastError().isValid() && !isDamage(query.lastError())) {
        throw CatalogError(CatalogStatements::engineText(query.lastError()));
    }
    return result;
}

// Whether the row with this counter (or the place it would stand in) can be read.
bool readable(const QSqlDatabase &db, const Schema::Table &table, qint64 counter)
{
    QSqlQuery probe = CatalogStatements::prepare(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(table.fields.first(), QLatin1String(table.name)));
    probe.addBindValue(counter);
    if (probe.exec()) {
        probe.next();
    }
    if (probe.lastError().isValid() && !isDamage(probe.lastError())) {
        throw CatalogError(CatalogStatements::engineText(probe.lastError()));
    }
    return !probe.lastError().isValid();
}

// Copies every row of the table that can be read, in counter order. A scan stops where it meets a
// damaged page; it goes on from the first counter after the damage that can be read again, up to
// the highest counter the table has handed out. Returns the highest counter copied.
qint64 salvage(const QSqlDatabase &from, const QSqlDatabase &to, const Schema::Table &table, qint64 lastCounter)
{
    const QString name = QLatin1String(table.name);
    const QStringList allFields = table.allFields();
    const QString fields = allFields.join(QStringLiteral(", "));
    QStringList marks;
    marks.fill(QStringLiteral("?"), allFields.size());
    QSqlQuery insert = CatalogStatements::prepare(
        to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, fields, marks.join(QStringLiteral(", "))));
    const QString scanText =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? ORDER BY %3").arg(fields, name, table.fields.first());

    qint64 next = std::numeric_limits<qint64>::min();
    qint64 copied = 0;
    for (;;) {
        QSqlQuery scan = CatalogStatements::prepare(from, scanText);
        scan.addBindValue(next);
        if (scan.exec()) {
            while (scan.next()) {
                for (int field = 0; field < allFields.size(); ++field) {
                    insert.addBindValue(scan.value(field));
                }
                CatalogStatements::execute(insert);
                copied = scan.value(0).toLongLong();
                next = copied + 1;
            }
        }
        if (!scan.lastError().isValid()) {
            return copied;
        }
        if (!isDamage(scan.lastError())) {
            throw CatalogError(CatalogStatements::engineText(scan.lastError()));
        }
        do {
            ++next;
        } while (next <= lastCounter && !readable(from, table, next));
        if (next > lastCounter) {
            return copied;
        }
    }
}

void copyReadableRows(const Catalog &damaged, const QString &rebuiltPath)
{
    const QHash<QString, qint64> handedOut = counters(damaged.database());
    const std::unique_ptr<Catalog> rebuilt = Catalog::create(rebuiltPath);
    const QSqlDatabase to = rebuilt->database();
    SearchIndex::InsertBatch batch(*rebuilt);
    for (const Schema::Table &table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        const qint64 last = handedOut.value(name);
        const qint64 copied = salvage(damaged.database(), to, table, last);
        QSqlQuery forget = CatalogStatements::prepare(to, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"));
        forget.addBindValue(name);
        CatalogStatements::execute(forget);
        QSqlQuery keep =
            CatalogStatements::prepare(to, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        keep.addBindValue(name);
        keep.addBindValue(std::max(last, copied));
        CatalogStatements::execute(keep);
    }
    batch.commit();
    // The DAT sets imported into the catalog, each whole: a set whose rows cannot all be read is
    // left out, to be imported again, as a row that cannot be read is.
    if (!DatSets::tablesPresent(damaged)) {
        return;
    }
    QList<DatSetRecord> sets;
    try {
        sets = DatSets::sets(damaged);
    } catch (const CatalogError &) {
        return;
    }
    for (const DatSetRecord &set : sets) {
        try {
            DatSets::replaceSet(*rebuilt, set.header, DatSets::roms(damaged, set.SetID));
        } catch (const CatalogError &) {
            continue;
        }
    }
}

// The system's reason for the failure just met.
CatalogError systemError()
{
    return CatalogError(QString::fromLocal8Bit(std::strerror(errno)));
}

// Makes a rename in the folder survive a crash; where the system cannot, the rename still stands.
void syncFolder(const QByteArray &folder)
{
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// The folder a file is in, for syncFolder.
QByteArray folderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash > 0 ? file.first(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
}

// A file written beside its target under a name of its own, which takes the target's place in
// one rename once all of it is on the disk, with the target's permissions. Until then the target
// is untouched; dropped unfinished, the file is removed.
class SwapFile
{
public:
    explicit SwapFile(const QByteArray &target)
        : m_target(target)
        , m_name(target + ".XXXXXX")
    {
        m_handle = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_handle < 0) {
            throw systemError();
        }
        struct stat existing
        {};
        if (::stat(m_target.constData(), &existing) == 0) {
            ::fchmod(m_handle, existing.st_mode & 07777);
        }
    }
    SwapFile(const SwapFile &) = delete;
    SwapFile &operator=(const SwapFile &) = delete;
    ~SwapFile()
    {
        if (m_handle >= 0) {
            ::close(m_handle);
            ::unlink(m_name.constData());
        }
    }

    void write(const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written = ::write(m_handle, bytes.constData() + done, size_t(bytes.size() - done));
            if (written < 0 && errno != EINTR) {
                throw systemError();
            }
            done += std::max<ssize_t>(written, 0);
        }
    }

    void commit()
    {
        if (::fsync(m_handle) != 0 || ::close(std::exchange(m_handle, -1)) != 0 ||
            ::rename(m_name.constData(), m_target.constData()) != 0) {
            const CatalogError error = systemError();
            ::unlink(m_name.constData());
            throw error;
        }
        syncFolder(folderOf(m_target));
    }

private:
    QByteArray m_target;
    QByteArray m_name;
    int m_handle = -1;
};

// Renames source over target once all of it is on the disk, with the target's permissions:
// false, with both untouched, where the two are on different file systems.
bool movedOver(const QByteArray &source, const QByteArray &target)
{
    const int handle = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        throw systemError();
    }
    struct stat own
    {};
    if (::fstat(handle, &own) != 0 || ::fsync(handle) != 0) {
        const CatalogError error = systemError();
        ::close(handle);
        throw error;
    }
    struct stat existing
    {};
    const bool known = ::stat(target.constData(), &existing) == 0;
    const bool apart = known && existing.st_dev != own.st_dev;
    if (known && !apart) {
        ::fchmod(handle, existing.st_mode & 07777);
    }
    ::close(handle);
    if (apart) {
        return false;
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        if (errno == EXDEV) {
            return false;
        }
        throw systemError();
    }
    syncFolder(folderOf(target));
    return true;
}

} // namespace

namespace Maintenance {

bool isIntact(const QString &catalogPath)
{
    // The engine's whole check in parts that run at once, each on a connection of its own, so
    // that it takes about as long as the largest table. A table checked alone is read as in the
    // whole check: its pages and rows, its indexes' pages, each index entry matched with its row.
    // What that leaves out is the file's own bookkeeping: the free list, and each page belonging
    // to exactly one b-tree or to the free list. The quick check reads that, with the pages of
    // every b-tree, and matches no index entry with its row.
    QStringList tables;
    {
        const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
        tables = tableNames(catalog->database());
        if (tables.isEmpty()) {
            return false;
        }
    }
    const auto part = [&catalogPath](const QString &statement, const QVariantList &values) {
        return std::async(std::launch::async, [&catalogPath, statement, values] {
            return passesCheck(Catalog::open(catalogPath)->database(), statement, values);
        });
    };
    std::vector<std::future<bool>> parts;
    parts.push_back(part(QStringLiteral("SELECT * FROM pragma_quick_check"), {}));
    for (const QString &table : std::as_const(tables)) {
        parts.push_back(part(QStringLiteral("SELECT * FROM pragma_integrity_check(?)"), {table}));
    }
    bool intact = true;
    for (std::future<bool> &checked : parts) {
        intact = checked.get() && intact;
    }
    return intact;
}

void rebuild(const QString &catalogPath, const QString &temporaryPath)
{
    removeFile(temporaryPath);
    copyReadableRows(*Catalog::open(catalogPath), temporaryPath);
    replace(catalogPath, temporaryPath);
    removeFile(temporaryPath);
}

void repair(const QString &catalogPath, const QString &temporaryPath)
{
    if (isServerCatalog(catalogPath)) {
        return; // the server keeps its tables whole: there is nothing to rebuild
    }
    if (!isIntact(catalogPath)) {
        rebuild(catalogPath, temporaryPath);
    }
}

void compact(const QString &catalogPath, const QString &temporaryPath)
{
    removeFile(temporaryPath);
    {
        const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
        // The copy is written in today's page size, whatever the catalog's own.
        run(catalog->database(), Schema::pageSizeStatement());
        // The catalog's connection reads names as URIs, and a URI names the copy's bytes exactly.
        QSqlQuery vacuum = CatalogStatements::prepare(catalog->database(), QStringLiteral("VACUUM INTO ?"));
        vacuum.addBindValue(fileUri(temporaryPath));
        CatalogStatements::execute(vacuum);
    }
    // The copy holds the search index in as many segments as the catalog did; merged, every later
    // search reads one segment a table. Only the copy is written, so the merge runs while the
    // catalog itself is still being checked. The pages the merge frees are left free in the copy:
    // a few steps' worth in a large index, all of a small one, which the copy of a small catalog
    // is compacted again to give back.
    const std::unique_ptr<Catalog> copy = Catalog::open(temporaryPath);
    SearchIndex::mergeAll(*copy);
    const qint64 free = CatalogStatements::number(*copy, QStringLiteral("PRAGMA freelist_count"));
    if (free > CatalogStatements::number(*copy, QStringLiteral("PRAGMA page_count")) / freeShareCompactedAgain) {
        CatalogStatements::run(*copy, QStringLiteral("VACUUM"));
    }
}

void replace(const QString &catalogPath, const QString &sourcePath)
{
    // Holding the old file exclusively keeps every other connection out while it is swapped; a
    // lock held elsewhere means the catalog is in use, and the swap is refused at once.
    const std::unique_ptr<Catalog> old = Catalog::open(catalogPath);
    run(old->database(), QStringLiteral("PRAGMA busy_timeout = 0"));
    run(old->database(), QStringLiteral("BEGIN EXCLUSIVE"));

    const QByteArray target = nativeFromName(absoluteName(catalogPath));
    if (movedOver(nativeFromName(sourcePath), target)) {
        return;
    }
    const std::unique_ptr<QFile> source = openNativeFile(sourcePath);
    if (!source) {
        throw systemError();
    }
    SwapFile copy(target);
    constexpr qint64 chunkSize = 1 << 20;
    while (!source->atEnd()) {
        const QByteArray chunk = source->read(chunkSize);
        if (chunk.isEmpty() && source->error() != QFileDevice::NoError) {
            throw CatalogError(source->errorString());
        }
        copy.write(chunk);
    }
    copy.commit();
}

void vacuumServer(const QString &url)
{
    const std::unique_ptr<Catalog> catalog = Catalog::open(url);
    // Outside any transaction, as the server runs it only so.
    CatalogStatements::run(*catalog, QStringLiteral("VACUUM ANALYZE"));
}

void removeFile(const QString &path)
{
    if (::unlink(nativeFromName(path).constData()) != 0 && errno != ENOENT) {
        throw systemError();
    }
}

} // namespace Maintenance
