#include "search/partreader.h"

#include "catalog/catalogerror.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>

void appendRow(FileHitSource &source, PartHits &part)
{
    const QStringView name = source.text(part.kind, 1);
    part.rows.push_back(
        {source.integer(part.kind, 0), source.integer(part.kind, 2), quint32(part.names.size()), quint32(name.size())});
    part.names.append(name);
}

namespace {

// The page cache of a worker's connection: the engine's own size where rows are picked (a larger
// one kept fewer pages from being read again but was no faster, and every page kept is memory
// the process holds), and little for ranges, whose pages are read one after another and once
// each; a connection keeps its pages between searches.
const char *const pickedCache = "PRAGMA cache_size = -2000";
const char *const scanCache = "PRAGMA cache_size = -256";

// Reads the parts as readInParts() tells.
class ParallelHitSource final : public HitSource
{
public:
    // With no workers, the parts are read on own, the catalog's connection, as they are reached.
    ParallelHitSource(SideConnections &connections, SideConnection::Place place, HitQuery query,
                      std::vector<PartHits> parts, int workers, sqlite3 *own)
        : m_connections(connections)
        , m_place(std::move(place))
        , m_query(std::move(query))
        , m_parts(std::move(parts))
        , m_ahead(2 * std::size_t(workers))
    {
        if (workers == 0) {
            m_own =
                std::make_unique<FileHitSource>(own, *m_query.files, *m_query.entries, m_query.pattern, m_query.rowsBy);
        }
        m_working = workers;
        for (int worker = 0; worker < workers; ++worker) {
            m_connections.start([this] {
                work();
                // Told while the lock is held, so that this is not gone before it is told.
                const std::lock_guard lock(m_mutex);
                --m_working;
                m_done.notify_all();
            });
        }
    }
    ~ParallelHitSource() override
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_room.notify_all();
        m_done.wait(lock, [&] { return m_working == 0; });
    }

    bool step(SearchHit::Kind kind) override
    {
        while (m_current < m_parts.size() && m_parts[m_current].kind == kind) {
            PartHits &part = m_parts[m_current];
            if (m_row < 0 && m_own) {
                read(*m_own, part, m_known[part.kind]);
            } else if (m_row < 0) {
                std::unique_lock lock(m_mutex);
                m_done.wait(lock, [&] { return part.done; });
            }
            if (!part.failure.isEmpty()) {
                throw CatalogError(part.failure);
            }
            if (++m_row < qsizetype(part.rows.size())) {
                return true;
            }
            part = {kind, 0, 0, {}, {}, {}, {}, {}, true};
            m_row = -1;
            {
                const std::lock_guard lock(m_mutex);
                ++m_current;
            }
            // Room for one more part ahead.
            m_room.notify_one();
        }
        return false;
    }
    qint64 integer(SearchHit::Kind, int column) const override
    {
        const PartHits::Row &row = m_parts[m_current].rows[m_row];
        return column == 0 ? row.identity : row.key;
    }
    QStringView text(SearchHit::Kind, int) override
    {
        const PartHits &part = m_parts[m_current];
        const PartHits::Row &row = part.rows[m_row];
        return QStringView(part.names).mid(row.nameAt, row.nameLength);
    }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind, qint64 key) override
    {
        return m_parts[m_current].places.value(key);
    }

private:
    // Takes the ranges in their order, as long as there are any and it is not too far ahead.
    void work()
    {
        std::unique_ptr<SideConnections::Lease> side;
        std::unique_ptr<FileHitSource> source;
        std::array<PartHits::Places, 2> known; // by kind, every place looked up
        for (;;) {
            std::size_t at = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock,
                            [&] { return m_stopping || m_next >= m_parts.size() || m_next < m_current + m_ahead; });
                if (m_stopping || m_next >= m_parts.size()) {
                    return;
                }
                at = m_next++;
                if (m_next == m_parts.size()) {
                    // Nothing left to take: the others end too.
                    m_room.notify_all();
                }
            }
            PartHits &part = m_parts[at];
            try {
                if (!source) {
                    side = m_connections.take(m_place);
                    runOnEngine(side->handle(), m_query.rowsBy == RowsBy::Ranges ? scanCache : pickedCache);
                    source = std::make_unique<FileHitSource>(side->handle(), *m_query.files, *m_query.entries,
                                                             m_query.pattern, m_query.rowsBy);
                }
                // One read transaction for the part, not one for each row it looks at; none held
                // between parts, so that the catalog's own connection can write meanwhile.
                const ReadTransaction transaction(side->handle());
                read(*source, part, known[part.kind]);
            } catch (const CatalogError &error) {
                part.failure = error.text();
            }
            {
                const std::lock_guard lock(m_mutex);
                part.done = true;
            }
            m_done.notify_all();
        }
    }

    static void read(FileHitSource &source, PartHits &part, PartHits::Places &known)
    {
        const auto lookUp = [&](qint64 key) {
            if (!part.places.contains(key)) {
                auto place = known.find(key);
                if (place == known.end()) {
                    place = known.insert(key, source.place(part.kind, key));
                }
                part.places.insert(key, *place);
            }
        };
        if (part.listed) {
            for (const PartHits::Row &row : part.rows) {
                lookUp(row.key);
            }
            return;
        }
        const auto take = [&] {
            lookUp(source.integer(part.kind, 2));
            appendRow(source, part);
        };
        if (part.candidates.empty()) {
            source.restrict(part.kind, part.from, part.to);
            while (source.step(part.kind)) {
                take();
            }
            return;
        }
        for (qsizetype at = 0; at < qsizetype(part.candidates.size()); at += rowsPicked) {
            source.pick(part.kind, part.candidates.data() + at,
                        std::min(qsizetype(rowsPicked), qsizetype(part.candidates.size()) - at));
            while (source.step(part.kind)) {
                take();
            }
        }
    }

    SideConnections &m_connections;
    const SideConnection::Place m_place;
    const HitQuery m_query;
    // Written by the worker that took a range until it is done, read by the reader afterwards.
    std::vector<PartHits> m_parts;
    const std::size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_done; // a part or a worker is done
    std::condition_variable m_room; // a worker may take another part, or stop
    std::size_t m_next = 0;         // the next part a worker takes
    std::size_t m_current = 0;      // the part being read
    qsizetype m_row = -1;           // the row being read of it, none before its first step
    bool m_stopping = false;
    int m_working = 0;                       // workers not yet done
    std::unique_ptr<FileHitSource> m_own;    // reads the parts when there are no workers
    std::array<PartHits::Places, 2> m_known; // by kind, every place it looked up
};

} // namespace

std::unique_ptr<HitSource> readInParts(SideConnections &connections, SideConnection::Place place, HitQuery query,
                                       std::vector<PartHits> parts, int workers, sqlite3 *own)
{
    return std::make_unique<ParallelHitSource>(connections, std::move(place), std::move(query), std::move(parts),
                                               workers, own);
}
