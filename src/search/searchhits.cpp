/*
 * Keeps hits as small rows in blocks of 65536, with the names of a block's hits run together in
 * one string. Appending fills the last block and opens another when it is full, so a hit's index
 * alone tells its block and its row there.
 */
#include "search/searchhits.h"

namespace {

constexpr qsizetype rowsPerBlock = 1 << 16;

} // namespace

struct SearchHits::Block
{
    std::vector<Row> rows;
    QString names;
};

SearchHits::SearchHits() = default;
SearchHits::SearchHits(SearchHits &&) noexcept = default;
SearchHits &SearchHits::operator=(SearchHits &&) noexcept = default;
SearchHits::~SearchHits() = default;

const SearchHits::Row &SearchHits::row(qsizetype index) const
{
    // Hit 70000 is row 4464 of block 1. The index must be from 0 to size() - 1.
    return m_blocks[index / rowsPerBlock]->rows[index % rowsPerBlock];
}

SearchHit SearchHits::at(qsizetype index) const
{
    const Row &hit = row(index);
    return {hit.kind, name(index).toString(), m_containers.at(hit.container), hit.diskId, hit.fileId, hit.itemId};
}

QStringView SearchHits::name(qsizetype index) const
{
    const Row &hit = row(index);
    return QStringView(m_blocks[index / rowsPerBlock]->names).mid(hit.nameAt, hit.nameLength);
}

qsizetype SearchHits::addContainer(const QString &name)
{
    m_containers.append(name);
    return m_containers.size() - 1;
}

void SearchHits::append(SearchHit::Kind kind, QStringView name, qsizetype container, qint64 diskId, qint64 fileId,
                        qint64 itemId)
{
    if (m_size % rowsPerBlock == 0) {
        if (!m_blocks.empty()) {
            // The full block gets no more names, so the spare room of its text is given back.
            m_blocks.back()->names.squeeze();
        }
        m_blocks.push_back(std::make_unique<Block>());
        m_blocks.back()->rows.reserve(rowsPerBlock);
    }
    Block &block = *m_blocks.back();
    // The text's length before the name is appended is where that name will begin, so the row must
    // be made first.
    block.rows.push_back({diskId, fileId, itemId, static_cast<quint32>(block.names.size()),
                          static_cast<quint32>(name.size()), static_cast<quint32>(container), kind});
    block.names.append(name);
    ++m_size;
}

void SearchHits::append(const SearchHit &hit)
{
    append(hit.kind, hit.name, addContainer(hit.container), hit.diskId, hit.fileId, hit.itemId);
}
