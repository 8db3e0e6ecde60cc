#include "catalog/catalog.h"

#include "catalog/catalogerror.h"
#include "catalog/schema.h"
#include "catalog/statements.h"
#include "platform/nativename.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdlib>

#include <unistd.h>

using namespace CatalogStatements;

namespace {

QString newConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("voldex-catalog-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The path's bytes, made absolute against the working folder.
QByteArray absoluteNativePath(const QString &path)
{
    QByteArray native = nativeFromName(path);
    if (native.startsWith('/')) {
        return native;
    }
    char *folder = getcwd(nullptr, 0);
    native.prepend(QByteArray(folder ? folder : "") + '/');
    std::free(folder);
    return native;
}

// A file: URI keeps "?" and "#" in a folder name from being read as URI syntax, and its mode
// stops the engine from creating a file that is expected to exist. Built from the path's bytes,
// each percent-encoded but the unreserved ones and "/", it names a file whatever bytes its name
// holds.
QString connectionUri(const QString &path, const char *mode)
{
    const QByteArray encoded = absoluteNativePath(path).toPercentEncoding("/");
    return QStringLiteral("file://") + QLatin1String(encoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

QString diskOrderBy(DiskOrder order)
{
    switch (order) {
    case DiskOrder::Format:
        return QStringLiteral("Format COLLATE NOCASE, ID");
    case DiskOrder::Capacity:
        return QStringLiteral("Capacity COLLATE NOCASE, ID");
    case DiskOrder::SpaceAvailableDescending:
        return QStringLiteral("SpaceAvailable DESC, ID");
    case DiskOrder::DiskName:
        break;
    }
    return QStringLiteral("DiskName COLLATE NOCASE, ID");
}

} // namespace

std::unique_ptr<Catalog> Catalog::open(const QString &path)
{
    return std::unique_ptr<Catalog>(new Catalog(path, Mode::OpenExisting));
}

std::unique_ptr<Catalog> Catalog::create(const QString &path)
{
    if (nativePathExists(path)) {
        throw CatalogError(QStringLiteral("A file already exists at %1").arg(path));
    }
    return std::unique_ptr<Catalog>(new Catalog(path, Mode::CreateNew));
}

Catalog::Catalog(const QString &path, Mode mode)
    : m_path(path)
    , m_connection(newConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(connectionUri(path, mode == Mode::CreateNew ? "rwc" : "rw"));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    try {
        if (!m_db.open()) {
            throw CatalogError(engineText(m_db.lastError()));
        }
        if (mode == Mode::CreateNew) {
            createTables();
        }
        checkTables();
    } catch (...) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        if (mode == Mode::CreateNew) {
            ::unlink(nativeFromName(path).constData());
        }
        throw;
    }
}

Catalog::~Catalog()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery Catalog::prepare(const QString &statement) const
{
    return CatalogStatements::prepare(m_db, statement);
}

void Catalog::checkTables() const
{
    // Reading every field of every table makes the engine report what is wrong in its own words:
    // "file is not a database", "no such table: DISKS", "no such column: Format".
    for (const Schema::Table &table : Schema::tables()) {
        QSqlQuery query = prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
                                      .arg(table.fields.join(QStringLiteral(", ")), QLatin1String(table.name)));
        execute(query);
    }
}

void Catalog::createTables()
{
    if (!m_db.transaction()) {
        throw CatalogError(engineText(m_db.lastError()));
    }
    for (const QString &statement : Schema::createStatements()) {
        QSqlQuery query = prepare(statement);
        execute(query);
    }
    if (!m_db.commit()) {
        throw CatalogError(engineText(m_db.lastError()));
    }
}

QList<DiskRecord> Catalog::disks(DiskOrder order) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT ID, DiskName, Format, Capacity, SpaceAvailable, Description "
                                             "FROM DISKS ORDER BY ") +
                              diskOrderBy(order));
    execute(query);
    QList<DiskRecord> result;
    while (query.next()) {
        result.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toLongLong(), query.value(5).toString()});
    }
    return result;
}

QList<FileRecord> Catalog::files(std::optional<qint64> diskId, FileOrder order) const
{
    const QString where = diskId ? QStringLiteral(" WHERE ID = ?") : QString();
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + fileColumns() + QStringLiteral(" FROM Files") + where +
                              QStringLiteral(" ORDER BY ") + fileOrderBy(order));
    if (diskId) {
        query.addBindValue(*diskId);
    }
    execute(query);
    QList<FileRecord> result;
    while (query.next()) {
        result.append(readFile(query));
    }
    return result;
}

qint64 Catalog::addDisk(const DiskRecord &disk)
{
    QSqlQuery query = prepare(QStringLiteral("INSERT INTO DISKS (DiskName, Format, Capacity, SpaceAvailable, "
                                             "Description) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(text(disk.DiskName));
    query.addBindValue(text(disk.Format));
    query.addBindValue(text(disk.Capacity));
    query.addBindValue(disk.SpaceAvailable);
    query.addBindValue(text(disk.Description));
    execute(query);
    return query.lastInsertId().toLongLong();
}

qint64 Catalog::addFile(const FileRecord &file)
{
    QSqlQuery query = prepare(QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, TimeStamp, "
                                             "FoundOnUpdate, ZipInfo, FileDesc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(file.ID);
    query.addBindValue(text(file.FileName));
    query.addBindValue(text(file.FilePath));
    query.addBindValue(file.FileSize);
    query.addBindValue(timeStamp(file.TimeStamp));
    query.addBindValue(file.FoundOnUpdate ? 1 : 0);
    query.addBindValue(file.ZipInfo ? 1 : 0);
    query.addBindValue(text(file.FileDesc));
    execute(query);
    return query.lastInsertId().toLongLong();
}

void Catalog::setDiskDescription(qint64 diskId, const QString &description)
{
    QSqlQuery query = prepare(QStringLiteral("UPDATE DISKS SET Description = ? WHERE ID = ?"));
    query.addBindValue(text(description));
    query.addBindValue(diskId);
    execute(query);
}

void Catalog::setFileDescription(qint64 fileId, const QString &description)
{
    QSqlQuery query = prepare(QStringLiteral("UPDATE Files SET FileDesc = ? WHERE FileID = ?"));
    query.addBindValue(text(description));
    query.addBindValue(fileId);
    execute(query);
}
