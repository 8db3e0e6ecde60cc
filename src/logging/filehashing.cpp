#include "logging/filehashing.h"

#include "platform/drives.h"
#include "platform/medium.h"

#include <QIODevice>

WalkHashing::WalkHashing(Catalog &catalog, Medium &medium, bool hashing)
    : m_catalog(catalog)
    , m_medium(medium)
    , m_hashing(hashing)
{}

void WalkHashing::fileAdded(qint64 fileId, const QString &filePath, const MediumEntry &file)
{
    if (m_hashing) {
        hash(fileId, filePath, file);
    }
}

void WalkHashing::fileFoundAgain(qint64 fileId, const QString &filePath, const MediumEntry &file, bool changed)
{
    if (m_hashing) {
        hash(fileId, filePath, file);
    } else if (changed) {
        if (!m_rows) {
            m_rows.emplace(m_catalog);
        }
        m_rows->set(fileId, std::nullopt);
    }
}

void WalkHashing::hash(qint64 fileId, const QString &filePath, const MediumEntry &file)
{
    // A file whose data cannot be read keeps no sums: its row says nothing of its content.
    const std::optional<FileSums> sums = readFileSums(m_medium, filePath, file.name);
    if (!m_rows) {
        m_rows.emplace(m_catalog);
    }
    m_rows->set(fileId, sums);
}

std::optional<FileSums> readFileSums(Medium &medium, const QString &filePath, const QString &fileName)
{
    const std::optional<DrivePath> where = splitDrivePath(filePath, fileName);
    if (!where) {
        return std::nullopt;
    }
    try {
        const std::unique_ptr<QIODevice> data = medium.open(where->path);
        return sumsOf(*data);
    } catch (const MediumError &) {
        return std::nullopt;
    }
}
