#include "support/sevenzipfixture.h"

#include "archives/archivebytes.h"

#include <QString>
#include <QtEndian>

namespace {

// A number as 7z writes them: below 0x80 in one byte, below 0x4000 in two (the high bits first,
// flagged), otherwise 0xFF and eight bytes.
QByteArray number(quint64 value)
{
    if (value < 0x80) {
        return QByteArray(1, char(value));
    }
    if (value < 0x4000) {
        return QByteArray(1, char(0x80 | (value >> 8))) + char(value & 0xFF);
    }
    QByteArray out(1, char(0xFF));
    for (int i = 0; i < 8; ++i) {
        out.append(char(value >> (8 * i)));
    }
    return out;
}

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char(value >> (8 * i)));
    }
    return out;
}

// A vector of bits, the first the highest of its first byte.
QByteArray bits(const QList<bool> &values)
{
    QByteArray out((values.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i)) {
            out[i / 8] = char(out.at(i / 8) | (0x80 >> (i % 8)));
        }
    }
    return out;
}

QByteArray property(quint8 id, const QByteArray &bytes)
{
    return char(id) + number(quint64(bytes.size())) + bytes;
}

} // namespace

QByteArray sevenZipArchive(const QList<SevenZipFile> &files, const SevenZipExtras &extras)
{
    QByteArray packed;
    QList<QByteArray> streams;
    QList<bool> emptyStream;
    QList<bool> emptyFile;
    QByteArray names(1, '\0');            // not external
    QByteArray attributes("\x01\x00", 2); // all defined, not external
    for (const SevenZipFile &file : files) {
        attributes += littleEndian(file.folder ? 0x10 : 0x20, 4); // Windows's folder and archive bits
        emptyStream.append(file.emptyStream);
        if (file.emptyStream) {
            emptyFile.append(!file.folder);
        } else {
            streams.append(file.data);
            packed += file.data;
        }
        const QString name = QString::fromUtf8(file.name);
        names += QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2) + QByteArray(2, '\0');
    }
    QByteArray header(1, '\x01');
    if (!extras.archiveProperties.isEmpty()) {
        header += '\x02';
        for (const auto &[type, bytes] : extras.archiveProperties) {
            header += number(type) + number(quint64(bytes.size())) + bytes;
        }
        header += '\0';
    }
    if (!streams.isEmpty()) {
        // The packed streams, then a folder of one Copy coder for each.
        header += '\x04';
        header += '\x06' + number(0) + number(quint64(streams.size())) + '\x09';
        for (const QByteArray &stream : streams) {
            header += number(quint64(stream.size()));
        }
        header += QByteArray(1, '\0') + '\x07' + '\x0B' + number(quint64(streams.size())) + '\0';
        for (qsizetype i = 0; i < streams.size(); ++i) {
            header += QByteArray("\x01\x01\x00", 3);
        }
        header += '\x0C';
        for (const QByteArray &stream : streams) {
            header += number(quint64(stream.size()));
        }
        header += '\x0A' + QByteArray(1, '\x01');
        for (const QByteArray &stream : streams) {
            header += littleEndian(crc32Of(stream), 4);
        }
        header += QByteArray(2, '\0'); // the end of the folders, then of the streams
    }
    header += '\x05' + number(quint64(files.size()));
    if (emptyStream.contains(true)) {
        header += property(0x0E, bits(emptyStream)) + property(0x0F, bits(emptyFile));
    }
    if (extras.dummyBytes > 0) {
        header += property(0x19, QByteArray(extras.dummyBytes, '\0'));
    }
    header += property(0x11, names) + property(0x15, attributes) +
              QByteArray(2, '\0'); // the end of the files, then of the header

    const QByteArray start = littleEndian(quint64(packed.size()), 8) + littleEndian(quint64(header.size()), 8) +
                             littleEndian(crc32Of(header), 4);
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + littleEndian(crc32Of(start), 4) + start + packed + header;
}
