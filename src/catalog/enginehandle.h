#pragma once

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QThreadPool>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

// The engine's own handle of a catalog file's connection, for the reads that go straight to it
// (the search's rows, the duplicates' pass over the indexes) and the writes that bind their values
// on it (the walk's new rows); a server's catalog has none.
inline sqlite3 *engineOf(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot be read directly"));
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A read-only connection of its own to a catalog file, for a thread that reads beside the
// catalog's connection (a connection serves one thread). It waits for a writer as long as the
// catalog's connection does, and reads through the engine's cache, never a mapping of the file: a
// page that cannot be read is then an error reported, not the end of the program.
class SideConnection final
{
    Q_DISABLE_COPY_MOVE(SideConnection)

public:
    // Where a side connection finds the catalog: read on the catalog's connection, in its thread.
    struct Place
    {
        QByteArray file; // empty for a catalog without a file
        int busyTimeout = 0;

        // Throws CatalogError when the engine fails.
        static Place of(sqlite3 *catalogEngine);
    };

    // Throws CatalogError when the file cannot be opened.
    explicit SideConnection(const Place &place);
    ~SideConnection() { sqlite3_close_v2(m_handle); }

    sqlite3 *handle() const { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
};

// The side connections of one catalog file kept between the reads that use them, so that their
// caches stay warm: the engine keeps a connection's pages across read transactions as long as no
// other connection committed meanwhile, and drops them when one did. Owned by the catalog and
// closed with it, so that a file replaced while the catalog is closed (compaction, repair) is never
// read through them. Any thread takes a connection and gives it back; a connection serves the
// thread that holds it alone. The threads that read on them are kept too.
class SideConnections final
{
    Q_DISABLE_COPY_MOVE(SideConnections)

public:
    // A connection taken, given back as it goes.
    class Lease final
    {
        Q_DISABLE_COPY_MOVE(Lease)

    public:
        Lease(SideConnections &pool, std::unique_ptr<SideConnection> connection)
            : m_pool(pool)
            , m_connection(std::move(connection))
        {}
        ~Lease() { m_pool.giveBack(std::move(m_connection)); }

        sqlite3 *handle() const { return m_connection->handle(); }

    private:
        SideConnections &m_pool;
        std::unique_ptr<SideConnection> m_connection;
    };

    SideConnections();
    ~SideConnections();

    // One kept connection, waiting for a writer as long as place says, or a new one. Throws
    // CatalogError when the file cannot be opened.
    std::unique_ptr<Lease> take(const SideConnection::Place &place);

    // Runs work on a thread of its own, one kept for a while after it is done: a search that reads
    // side by side makes none (the threads made for a small search cost more than its reads).
    // Work never waits for other work started here; it must throw nothing.
    void start(std::function<void()> work);

private:
    void giveBack(std::unique_ptr<SideConnection> connection);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<SideConnection>> m_idle;
    // Last, so that it waits for its work to end before the connections go.
    QThreadPool m_threads;
};

// What work reads on a side connection of the catalog's, on one of the kept threads, while its
// starter goes on. The connection is given back before the result is handed over, so that the
// next to take one finds it kept. Dropped unasked, it is waited for all the same: the work may
// refer to what its starter holds.
template <typename Result>
class SideRead final
{
    Q_DISABLE_COPY_MOVE(SideRead)

public:
    // Work takes the connection's handle and gives the result.
    template <typename Work>
    SideRead(SideConnections &connections, const SideConnection::Place &place, Work work)
    {
        // The promise goes with the work, which holds it until it is done with it.
        auto promise = std::make_shared<std::promise<Result>>();
        m_result = promise->get_future();
        connections.start([promise, &connections, place, work = std::move(work)] {
            try {
                promise->set_value([&] {
                    const std::unique_ptr<SideConnections::Lease> side = connections.take(place);
                    return work(side->handle());
                }());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
    ~SideRead()
    {
        if (m_result.valid()) {
            m_result.wait();
        }
    }

    // Waits for the result; throws what the work threw (CatalogError when the file cannot be
    // opened).
    Result get() { return m_result.get(); }

private:
    std::future<Result> m_result;
};
