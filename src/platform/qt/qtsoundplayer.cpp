#include "platform/qt/qtsoundplayer.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QtEndian>

#include <optional>

namespace {

struct ChunkHeader
{
    QByteArray id;
    qint64 size = 0;
};

// Reads the eight bytes that open a RIFF chunk: its four-letter id and the size of its body.
std::optional<ChunkHeader> readChunkHeader(QFile &file)
{
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8) {
        return std::nullopt;
    }
    return ChunkHeader{bytes.left(4), qFromLittleEndian<quint32>(bytes.constData() + 4)};
}

// Whether the file is a RIFF WAVE file with a format chunk and a data chunk that holds sound and
// ends within the file. QSoundEffect's loader waits for the bytes a header promises: given a file
// that ends before them (0 bytes, a header cut short, data shorter than its size says) it never
// finishes, and the next sound or the effect's end then waits for it for ever. Such a file is
// refused here, before the effect sees it.
bool holdsSound(const QString &fileName)
{
    // Only a regular file is opened: opening a FIFO would wait for a writer.
    if (!QFileInfo(fileName).isFile()) {
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::optional<ChunkHeader> riff = readChunkHeader(file);
    if (!riff || riff->id != "RIFF" || file.read(4) != "WAVE") {
        return false;
    }
    bool haveFormat = false;
    while (const std::optional<ChunkHeader> chunk = readChunkHeader(file)) {
        const qint64 remaining = file.size() - file.pos();
        if (chunk->id == "data") {
            return haveFormat && chunk->size > 0 && chunk->size <= remaining;
        }
        if (chunk->id == "fmt ") {
            haveFormat = chunk->size >= 16;
        }
        // A chunk of odd size is followed by a pad byte.
        const qint64 skip = chunk->size + (chunk->size & 1);
        if (skip > remaining || !file.seek(file.pos() + skip)) {
            return false;
        }
    }
    return false;
}

} // namespace

QtSoundPlayer::QtSoundPlayer()
    : m_effect(std::make_unique<QSoundEffect>())
{}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString &fileName)
{
    m_effect->stop();
    if (!holdsSound(fileName)) {
        m_effect->setSource(QUrl());
        return;
    }
    // Loading is asynchronous; QSoundEffect starts playing once the file has loaded and stays
    // silent if it cannot be decoded.
    m_effect->setSource(QUrl::fromLocalFile(fileName));
    m_effect->play();
}

QUrl QtSoundPlayer::source() const
{
    return m_effect->source();
}
