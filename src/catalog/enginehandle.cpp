#include "catalog/enginehandle.h"

#include "catalog/enginestatement.h"

SideConnection::Place SideConnection::Place::of(sqlite3 *catalogEngine)
{
    Place place;
    const char *file = sqlite3_db_filename(catalogEngine, "main");
    place.file = file ? QByteArray(file) : QByteArray();
    EngineStatement timeout(catalogEngine, "PRAGMA busy_timeout");
    if (timeout.step()) {
        place.busyTimeout = int(timeout.integer(0));
    }
    return place;
}

namespace {

// Connections kept idle at most: as many as the most threads that read the catalog side by side.
constexpr std::size_t keptConnections = 8;
// Threads at once at most: far more than one search reads with, so that work started while other
// work waits for its reader is never queued behind it.
constexpr int mostThreads = 64;

} // namespace

SideConnection::SideConnection(const Place &place)
{
    // One thread at a time uses it, so the engine need not lock it on every call.
    const int opened =
        sqlite3_open_v2(place.file.constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK || sqlite3_busy_timeout(m_handle, place.busyTimeout) != SQLITE_OK) {
        const QString text = QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(opened));
        sqlite3_close_v2(m_handle);
        throw CatalogError(text);
    }
}

SideConnections::SideConnections()
{
    m_threads.setMaxThreadCount(mostThreads);
}

SideConnections::~SideConnections() = default;

void SideConnections::start(std::function<void()> work)
{
    m_threads.start(std::move(work));
}

std::unique_ptr<SideConnections::Lease> SideConnections::take(const SideConnection::Place &place)
{
    std::unique_ptr<SideConnection> connection;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    if (!connection) {
        connection = std::make_unique<SideConnection>(place);
    } else if (sqlite3_busy_timeout(connection->handle(), place.busyTimeout) != SQLITE_OK) {
        throw CatalogError(QString::fromUtf8(sqlite3_errmsg(connection->handle())));
    }
    return std::make_unique<Lease>(*this, std::move(connection));
}

void SideConnections::giveBack(std::unique_ptr<SideConnection> connection)
{
    // One left inside a read transaction would hold the file as it was; it is closed instead.
    if (insideTransaction(connection->handle())) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (m_idle.size() < keptConnections) {
        m_idle.push_back(std::move(connection));
    }
}
