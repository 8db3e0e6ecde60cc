/*
 * Answers what the copies of a group need beyond their rows, in two ways behind one interface: by
 * statements run on the engine for each question, or from hashes that the server's candidate query
 * has already filled. addEntryCrcs() collects the ItemIDs of the gathered rows and has the lookups
 * fill one hash of CRCs. It has to run before GroupMaker makes the copies, because an entry
 * missing from that hash counts as having an unknown CRC.
 */
#include "search/copylookups.h"

#include "catalog/enginestatement.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <string>

namespace Duplicates {

namespace {

// On the catalog file, straight on the engine.
class EngineLookups final : public CopyLookups
{
public:
    explicit EngineLookups(sqlite3 *engine)
        : m_disks(engine, "SELECT ID, DiskName FROM DISKS")
        , m_place(engine, "SELECT ID, FileName, FilePath FROM Files WHERE FileID = ?")
        , m_crcs(engine, crcStatement())
    {}

    QHash<qint64, QString> diskNames() override
    {
        QHash<qint64, QString> names;
        while (m_disks.step()) {
            names.insert(m_disks.integer(0), m_disks.string(1));
        }
        return names;
    }
    FilePlace place(qint64 fileId) override
    {
        // One prepared statement serves each archive in turn, and SQLite takes new bound values
        // only after a reset. A missing row gives an empty place with disk 0.
        m_place.reset();
        m_place.bind(1, fileId);
        return m_place.step() ? FilePlace{m_place.integer(0), m_place.string(1), m_place.string(2)} : FilePlace{};
    }
    // The entries are asked for a batch at a time: one run of the statement seeks them all, where
    // a run for each would cost more than its seek.
    void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) override
    {
        // 450 entries take three runs, of 200, 200 and 50, the last filled up with 150 repeats of
        // its last ItemID. IN returns a row once however often its ID is listed, and an empty list
        // runs nothing.
        for (std::size_t from = 0; from < itemIds.size(); from += crcBatch) {
            qint64 batch[crcBatch];
            const std::size_t count = std::min(crcBatch, itemIds.size() - from);
            std::copy_n(itemIds.begin() + qsizetype(from), count, batch);
            // A short last batch asks for its last entry again.
            std::fill(batch + count, batch + crcBatch, batch[count - 1]);
            m_crcs.reset();
            for (std::size_t at = 0; at < crcBatch; ++at) {
                m_crcs.bind(int(at) + 1, batch[at]);
            }
            while (m_crcs.step()) {
                // An entry without a CRC gets no key at all, so that it is not mistaken for one
                // whose CRC is 0.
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
        // One placeholder here and 199 from the loop make the 200 that addCrcs() binds, so both
        // must follow crcBatch.
        std::string statement = "SELECT ItemID, ItemCRC FROM ZipInfo WHERE ItemID IN (?";
        for (std::size_t i = 1; i < crcBatch; ++i) {
            statement += ",?";
        }
        return statement + ")";
    }

    EngineStatement m_crcs;
};

// On a server: the disks' names through its driver, the archives' places and the entries' CRCs
// as the candidates' statement read them.
class ServerLookups final : public CopyLookups
{
public:
    // Takes the places and CRCs out of the candidates, which must not be asked for them
    // afterwards, but leaves their folded rows alone. The catalog is held by reference and has to
    // outlive this object.
    ServerLookups(const Catalog &catalog, ServerCandidates &candidates)
        : m_catalog(catalog)
        , m_places(std::move(candidates.places))
        , m_crcs(std::move(candidates.crcs))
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
    FilePlace place(qint64 fileId) override { return m_places.value(fileId); }
    void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) override
    {
        for (const qint64 item : itemIds) {
            if (const auto crc = m_crcs.constFind(item); crc != m_crcs.cend()) {
                crcs.insert(item, *crc);
            }
        }
    }

private:
    const Catalog &m_catalog;
    QHash<qint64, FilePlace> m_places;
    QHash<qint64, quint32> m_crcs;
};

} // namespace

std::unique_ptr<CopyLookups> engineLookups(sqlite3 *engine)
{
    return std::make_unique<EngineLookups>(engine);
}

std::unique_ptr<CopyLookups> serverLookups(const Catalog &catalog, ServerCandidates &candidates)
{
    return std::make_unique<ServerLookups>(catalog, candidates);
}

void addEntryCrcs(CopyLookups &lookups, const QList<const QList<Row> *> &groups, QHash<qint64, quint32> &crcs)
{
    std::vector<qint64> items;
    for (const QList<Row> *rows : groups) {
        for (const Row &row : *rows) {
            // A file row's id is a FileID, which could equal the ItemID of an unrelated entry, so
            // only entry rows are asked for.
            if (row.kind == SearchHit::ZipEntry) {
                items.push_back(row.id);
            }
        }
    }
    std::sort(items.begin(), items.end());
    lookups.addCrcs(items, crcs);
}

} // namespace Duplicates
