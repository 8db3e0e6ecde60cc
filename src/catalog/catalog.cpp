#include "catalog/catalog.h"

#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/enginehandle.h"
#include "catalog/schema.h"
#include "catalog/serverengine.h"
#include "catalog/statements.h"
#include "platform/nativename.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace CatalogStatements;

namespace {

QString newConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("voldex-catalog-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A file: URI keeps "?" and "#" in a folder name from being read as URI syntax, and its mode
// stops the engine from creating a file that is expected to exist.
QString connectionUri(const QString &path, const char *mode)
{
    return fileUri(path) + QStringLiteral("?mode=") + QLatin1String(mode);
}

// The first line of a refusal names the catalog and what is wrong with it; the engine's or the
// system's own words follow on the second.
CatalogError refusal(const QString &problem, const QString &detail)
{
    return CatalogError(problem + QLatin1Char('\n') + detail);
}

QByteArray nativePath(const QString &path)
{
    return nativeFromName(path);
}

bool isFolder(const QString &path)
{
    struct stat info
    {};
    return stat(nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The system's reason why the file or folder cannot be written, empty when it can. access() asks
// on behalf of the real user, so for root only what stops root too counts: a read-only file
// system, an immutable file.
QString writeRefusal(const QString &path)
{
    if (::access(nativePath(path).constData(), W_OK) == 0) {
        return {};
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether the file begins as the engine's files do: with their 16-byte mark, or, where that was
// overwritten, with the three bytes at offset 21 that the file format fixes to 64, 32 and 32.
bool startsAsEngineFile(const QString &path)
{
    const std::unique_ptr<QFile> file = openNativeFile(path);
    if (!file) {
        return false;
    }
    const QByteArray header = file->read(24);
    return header.startsWith(QByteArray("SQLite format 3", 16)) || header.mid(21) == QByteArray("\x40\x20\x20");
}

QString readOnlyProblem(const QString &path)
{
    return QStringLiteral("The catalog %1 is read-only: Voldex cannot save changes to it.").arg(path);
}

// What is wrong with the catalog at path, in words for its user, when the engine could not open
// it or read its tables. The engine says "unable to open database file" for most of what goes
// wrong before the file is read, so the file and its folder are looked at first.
QString problemWith(const QString &path, bool creating, const QSqlError &error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!isFolder(folder)) {
        return QStringLiteral("The catalog %1 cannot be opened: its folder %2 does not exist.").arg(path, folder);
    }
    if (isFolder(path)) {
        return QStringLiteral("The catalog %1 is a folder, not a file.").arg(path);
    }
    if (creating) {
        return writeRefusal(folder).isEmpty()
                   ? QStringLiteral("The catalog %1 cannot be made.").arg(path)
                   : QStringLiteral("The catalog %1 cannot be made: its folder %2 is read-only.").arg(path, folder);
    }
    if (!nativePathExists(path)) {
        return QStringLiteral("The catalog %1 does not exist.").arg(path);
    }
    if (::access(nativePath(path).constData(), R_OK) != 0) {
        return QStringLiteral("The catalog %1 cannot be read.").arg(path);
    }
    if (hasCode(error, EngineCode::Busy) || hasCode(error, EngineCode::Locked)) {
        return QStringLiteral("The catalog %1 is in use by another program.").arg(path);
    }
    if (hasCode(error, EngineCode::ReadOnly)) {
        return readOnlyProblem(path);
    }
    if (isDamage(error) && startsAsEngineFile(path)) {
        return QStringLiteral("The catalog %1 is damaged.").arg(path);
    }
    // Not the engine's file at all, or one without the catalog's tables and fields: an empty file
    // reads as a database without tables.
    return QStringLiteral("%1 is not a Voldex catalog.").arg(path);
}

CatalogError engineRefusal(const QString &path, bool creating, const QSqlError &error)
{
    return refusal(problemWith(path, creating, error), CatalogStatements::engineText(error));
}

// What a catalog made by an earlier program lacks of today's: the fields added since, the name
// and size indexes that find duplicates in one pass, the search index. A new catalog gets them
// the same way, in the transaction that makes it.
struct Additions
{
    QList<std::pair<const char *, Schema::AddedField>> fields; // table, field
    bool duplicateIndexes = false;
    bool searchIndex = false;

    bool any() const { return !fields.isEmpty() || duplicateIndexes || searchIndex; }
};

const QStringList &duplicateIndexNames()
{
    static const QStringList names = {QStringLiteral("FilesByNameSize"), QStringLiteral("ZipInfoByNameSize")};
    return names;
}

// Reads what is there and writes nothing, so opening an up-to-date catalog takes no write lock.
// The server keeps a search index of its own (see serverengine.cpp).
Additions missingAdditions(const Catalog &catalog)
{
    Additions missing;
    for (const Schema::Table &table : Schema::tables()) {
        QSqlQuery columns = prepare(catalog, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QLatin1String(table.name)));
        execute(columns);
        const QSqlRecord present = columns.record();
        for (const Schema::AddedField &field : table.added) {
            // The server knows the fields by their names in lower case.
            if (present.indexOf(QString::fromLatin1(field.name).toLower()) < 0 &&
                present.indexOf(QLatin1String(field.name)) < 0) {
                missing.fields.append({table.name, field});
            }
        }
    }
    missing.duplicateIndexes =
        catalog.engine().countIndexes(catalog, duplicateIndexNames()) != duplicateIndexNames().size();
    missing.searchIndex = !catalog.engine().isServer() && !SearchIndex::exists(catalog);
    return missing;
}

// Runs work in a transaction of its own, which a failure rolls back whole: the file is then byte
// for byte as it was (undoing to a savepoint would still write the file's change counter).
template <typename Work>
void inOneTransaction(QSqlDatabase &db, const Work &work)
{
    if (!db.transaction()) {
        throw CatalogError(engineText(db.lastError()));
    }
    try {
        work();
        if (!db.commit()) {
            throw CatalogError(engineText(db.lastError()));
        }
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Adds what is missing, in the transaction the caller holds.
void addToCatalog(Catalog &catalog, const Additions &missing, const SearchIndex::Progress &progress)
{
    for (const auto &[table, field] : missing.fields) {
        run(catalog, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(QLatin1String(table), QLatin1String(field.name), QLatin1String(field.definition)));
    }
    if (missing.duplicateIndexes) {
        // The files and entries in name order (letter case of A to Z ignored) and then size, with
        // where they lie, so the duplicates are found without a sort. The earlier program's
        // statements never name them, and the engine keeps them up to date for it too.
        run(catalog, QStringLiteral("CREATE INDEX IF NOT EXISTS FilesByNameSize "
                                    "ON Files (FileName COLLATE NOCASE, FileSize, ID, FilePath)"));
        run(catalog, QStringLiteral("CREATE INDEX IF NOT EXISTS ZipInfoByNameSize "
                                    "ON ZipInfo (ItemFileName COLLATE NOCASE, ItemUncompressed, FileID)"));
    }
    if (missing.searchIndex) {
        SearchIndex::build(catalog, progress);
    }
}

// The engine counts every allocation under one lock of the whole process unless told not to before
// its first connection: the search's workers, each on a connection of its own, would queue on that
// lock. Told once, before the first catalog file opens; told later, it changes nothing.
void countNoEngineMemory()
{
    static const int told = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(told);
}

} // namespace

std::unique_ptr<Catalog> Catalog::open(const QString &path, const SearchIndex::Progress &progress)
{
    return std::unique_ptr<Catalog>(new Catalog(path, Mode::OpenExisting, progress));
}

std::unique_ptr<Catalog> Catalog::create(const QString &path)
{
    if (nativePathExists(path)) {
        throw CatalogError(QStringLiteral("A file already exists at %1").arg(path));
    }
    return std::unique_ptr<Catalog>(new Catalog(path, Mode::CreateNew));
}

Catalog::Catalog(const QString &path, Mode mode, const SearchIndex::Progress &progress)
    : m_path(path)
    , m_connection(newConnectionName())
    , m_engine(CatalogEngine::forPath(path))
{
    if (m_engine->isServer()) {
        openOnServer(progress);
        return;
    }
    const bool creating = mode == Mode::CreateNew;
    countNoEngineMemory();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(connectionUri(path, creating ? "rwc" : "rw"));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    try {
        if (!m_db.open()) {
            throw engineRefusal(path, creating, m_db.lastError());
        }
        if (creating) {
            createTables();
        }
        checkTables(creating);
        if (!creating) {
            checkWritable();
            bringUpToDate(progress);
        }
        // A catalog file is never opened without its search index.
        m_searchIndex = true;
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

QSqlDatabase Catalog::database() const
{
    if (m_openWork == 0) {
        reconnectIfLost(m_db);
    }
    return m_db;
}

SideConnections &Catalog::sideConnections() const
{
    if (!m_sideConnections) {
        m_sideConnections = std::make_unique<SideConnections>();
    }
    return *m_sideConnections;
}

QSqlQuery Catalog::prepare(const QString &statement) const
{
    return CatalogStatements::prepare(*this, statement);
}

void Catalog::checkTables(bool creating) const
{
    // Reading every field of every table makes the engine say what is wrong: "file is not a
    // database", "no such table: DISKS", "no such column: Format".
    for (const Schema::Table &table : Schema::tables()) {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
                            .arg(table.fields.join(QStringLiteral(", ")), QLatin1String(table.name)))) {
            throw engineRefusal(m_path, creating, query.lastError());
        }
        // A view of that name reads like the table but is a query of the file's own, which may
        // never end (a recursive one): only tables are a catalog's.
        query.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
        query.addBindValue(QLatin1String(table.name));
        if (query.exec() && query.next() && query.value(0).toString() != QLatin1String("table")) {
            throw refusal(
                QStringLiteral("%1 is not a Voldex catalog.").arg(m_path),
                QStringLiteral("%1 is a %2, not a table").arg(QLatin1String(table.name), query.value(0).toString()));
        }
    }
}

void Catalog::checkWritable() const
{
    if (const QString reason = writeRefusal(m_path); !reason.isEmpty()) {
        throw refusal(readOnlyProblem(m_path), reason);
    }
    // The engine writes its journal beside the catalog.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (const QString reason = writeRefusal(folder); !reason.isEmpty()) {
        throw refusal(
            QStringLiteral("The catalog %1 cannot be changed: its folder %2 is read-only.").arg(m_path, folder),
            reason);
    }
    // Taking the write lock, with nothing written, finds what access() does not: a file the engine
    // could only open for reading. The lock is only tried, not waited for: a writer holding it
    // shows the catalog can be written; only a program that keeps it from being read makes it
    // unusable, and reading the tables found that, after the engine's usual wait.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("PRAGMA busy_timeout"));
    const int busyTimeout = query.next() ? query.value(0).toInt() : 0;
    query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    const bool locked = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QSqlError error = query.lastError();
    if (locked) {
        query.exec(QStringLiteral("ROLLBACK"));
    }
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeout));
    if (!locked && !hasCode(error, EngineCode::Busy)) {
        throw engineRefusal(m_path, false, error);
    }
}

void Catalog::createTables()
{
    try {
        // The page size holds only until the first page is written.
        QSqlQuery pageSize = prepare(Schema::pageSizeStatement());
        execute(pageSize);
        inOneTransaction(m_db, [this] {
            for (const QString &statement : Schema::createStatements()) {
                QSqlQuery query = prepare(statement);
                execute(query);
            }
            addMissing({});
        });
    } catch (const CatalogError &failure) {
        throw refusal(QStringLiteral("The catalog %1 cannot be made.").arg(m_path), failure.text());
    }
}

void Catalog::bringUpToDate(const SearchIndex::Progress &progress)
{
    const Additions missing = missingAdditions(*this);
    if (!missing.any()) {
        return;
    }
    try {
        inOneTransaction(m_db, [&] { addToCatalog(*this, missing, progress); });
    } catch (const CatalogError &failure) {
        throw refusal(QStringLiteral("The catalog %1 could not be brought up to date; it is as it was.").arg(m_path),
                      failure.text());
    }
}

void Catalog::addMissing(const SearchIndex::Progress &progress)
{
    addToCatalog(*this, missingAdditions(*this), progress);
}
