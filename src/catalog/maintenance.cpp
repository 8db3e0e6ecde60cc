#include "catalog/maintenance.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/schema.h"
#include "catalog/statements.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace {

using CatalogStatements::isDamage;

void run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = CatalogStatements::prepare(db, statement);
    CatalogStatements::execute(query);
}

bool isIntact(const QSqlDatabase &db)
{
    QSqlQuery check(db);
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check"))) {
        if (isDamage(check.lastError())) {
            return false;
        }
        throw CatalogError(CatalogStatements::engineText(check.lastError()));
    }
    return check.next() && check.value(0).toString() == QLatin1String("ok");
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
    const QString fields = table.fields.join(QStringLiteral(", "));
    QStringList marks;
    marks.fill(QStringLiteral("?"), table.fields.size());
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
                for (int field = 0; field < table.fields.size(); ++field) {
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

void rebuild(const Catalog &damaged, const QString &rebuiltPath)
{
    const QHash<QString, qint64> handedOut = counters(damaged.database());
    const std::unique_ptr<Catalog> rebuilt = Catalog::create(rebuiltPath);
    const QSqlDatabase to = rebuilt->database();
    run(to, QStringLiteral("BEGIN"));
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
    run(to, QStringLiteral("COMMIT"));
}

// Makes a rename in the folder survive a crash; where the system cannot, the rename still stands.
void syncFolder(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace

namespace Maintenance {

void repair(const QString &catalogPath, const QString &temporaryPath)
{
    {
        const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
        if (isIntact(catalog->database())) {
            return;
        }
        removeFile(temporaryPath);
        rebuild(*catalog, temporaryPath);
    }
    replace(catalogPath, temporaryPath);
    removeFile(temporaryPath);
}

void compact(const QString &catalogPath, const QString &temporaryPath)
{
    removeFile(temporaryPath);
    const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
    // An absolute path never starts with "file:", so the engine does not read it as a URI.
    QSqlQuery vacuum = CatalogStatements::prepare(catalog->database(), QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(QFileInfo(temporaryPath).absoluteFilePath());
    CatalogStatements::execute(vacuum);
}

void replace(const QString &catalogPath, const QString &sourcePath)
{
    // Holding the old file exclusively keeps every other connection out while it is swapped; a
    // lock held elsewhere means the catalog is in use, and the swap is refused at once.
    const std::unique_ptr<Catalog> old = Catalog::open(catalogPath);
    run(old->database(), QStringLiteral("PRAGMA busy_timeout = 0"));
    run(old->database(), QStringLiteral("BEGIN EXCLUSIVE"));

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        throw CatalogError(source.errorString());
    }
    // QSaveFile writes beside the target and, on commit, flushes to disk and renames over it.
    QSaveFile target(catalogPath);
    if (!target.open(QIODevice::WriteOnly)) {
        throw CatalogError(target.errorString());
    }
    constexpr qint64 chunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            throw CatalogError(source.errorString());
        }
        if (target.write(chunk) != chunk.size()) {
            throw CatalogError(target.errorString());
        }
    }
    if (!target.commit()) {
        throw CatalogError(target.errorString());
    }
    syncFolder(QFileInfo(catalogPath).absolutePath());
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        throw CatalogError(file.errorString());
    }
}

} // namespace Maintenance
