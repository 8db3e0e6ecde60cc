/*
 * Reads a file's data once for its checksums and type, and puts the results in the catalog.
 * Results for files found again are written at once, while those for new files wait in memory
 * until finish(), which has to run after their rows are in the table. A disk image's own sums take
 * a separate path, through QFile instead of the medium.
 */
#include "logging/filehashing.h"

#include "platform/drives.h"
#include "platform/medium.h"

#include <QFile>
#include <QIODevice>

FileContent readFileContent(Medium &medium, const QString &filePath, const QString &fileName, bool sums,
                            FileTypes *types)
{
    const std::optional<DrivePath> where = splitDrivePath(filePath, fileName);
    if (!where) {
        return {};
    }
    try {
        const std::unique_ptr<QIODevice> data = medium.open(where->path);
        FileContent content;
        if (types) {
            // Peeked bytes stay for the reads that follow: the data is still read once.
            content.type = types->of(data->peek(FileTypes::bytesLookedAt));
        }
        if (sums) {
            content.sums = sumsOf(*data);
        }
        return content;
    } catch (const MediumError &) {
        // content is local to the try, so a type already found is dropped as well when a later
        // step throws MediumError.
        return {};
    }
}

bool recordImageSums(Catalog &catalog, qint64 diskId, const QString &imagePath)
{
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::optional<FileSums> sums = sumsOf(image);
    if (!sums) {
        return false;
    }
    setImageSums(catalog, diskId, image.size(), *sums);
    return true;
}

WalkHashing::WalkHashing(Catalog &catalog, Medium &medium, bool hashing, bool typing)
    : m_catalog(catalog)
    , m_medium(medium)
    , m_hashing(hashing)
    , m_types(typing ? std::make_unique<FileTypes>() : nullptr)
{}

WalkHashing::~WalkHashing() = default;

void WalkHashing::fileAdded(qint64 fileId, const QString &filePath, const MediumEntry &file)
{
    if (m_hashing || m_types) {
        m_added.append({fileId, readFileContent(m_medium, filePath, file.name, m_hashing, m_types.get())});
    }
}

void WalkHashing::fileFoundAgain(qint64 fileId, const QString &filePath, const MediumEntry &file, bool changed)
{
    // With both off no data is read, and rows() is reached only for a changed file.
    if (!m_hashing && !m_types) {
        if (changed) {
            rows().set(fileId, std::nullopt);
            rows().setType(fileId, std::nullopt);
        }
        return;
    }
    write(fileId, readFileContent(m_medium, filePath, file.name, m_hashing, m_types.get()), changed);
}

void WalkHashing::finish()
{
    // Passing false means a new row is written only for what was asked for.
    for (const auto &[fileId, content] : std::as_const(m_added)) {
        write(fileId, content, false);
    }
    m_added.clear();
}

// A file whose data cannot be read keeps neither: its row says nothing of its content.
void WalkHashing::write(qint64 fileId, const FileContent &content, bool changed)
{
    // With typing on and hashing off, content.sums is empty: a changed file has its old sums
    // cleared here, an unchanged one keeps them.
    if (m_hashing || changed) {
        rows().set(fileId, content.sums);
    }
    if (m_types || changed) {
        rows().setType(fileId, content.type ? std::optional(std::pair(content.type->mime, content.type->description))
                                            : std::nullopt);
    }
}

FileSumRows &WalkHashing::rows()
{
    if (!m_rows) {
        m_rows.emplace(m_catalog);
    }
    return *m_rows;
}
