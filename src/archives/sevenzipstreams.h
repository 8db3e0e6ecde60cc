#pragma once

// The parts of a 7z header that describe its streams: the folders (each a chain of coders
// packing a run of streams, each stream an entry's data; a solid archive packs many entries in
// one folder), their packed streams, and the streams their unpacked bytes hold. Shared by the
// reader of the header and of its encoded form.

#include "archives/archivebytes.h"

#include <QList>
#include <QString>

#include <optional>

namespace SevenZip {

enum Property : quint64 {
    End = 0x00,
    Header = 0x01,
    ArchiveProperties = 0x02,
    AdditionalStreams = 0x03,
    MainStreams = 0x04,
    FilesInfo = 0x05,
    PackInfo = 0x06,
    UnpackInfo = 0x07,
    SubStreamsInfo = 0x08,
    Size = 0x09,
    Crc = 0x0A,
    Folder = 0x0B,
    CodersUnpackSize = 0x0C,
    UnpackStreamCount = 0x0D,
    EmptyStream = 0x0E,
    EmptyFile = 0x0F,
    Name = 0x11,
    ModifiedTime = 0x14,
    EncodedHeader = 0x17,
};

// The signature header before everything else; offsets count from its end.
constexpr qint64 signatureHeaderBytes = 32;

struct Coder
{
    QByteArray id;
    QByteArray properties;
};

struct SevenZipFolder
{
    QList<Coder> coders;
    quint64 packStreams = 1;
    quint64 outputs = 1;
    quint64 mainOutput = 0; // the output bound to no coder: the folder's unpacked bytes
    quint64 unpackSize = 0;
    std::optional<quint32> crc;
    quint64 packedSize = 0;
    quint64 streams = 1; // the entries' streams the unpacked bytes hold
    // Each stream's size and CRC-32 (nothing where none is recorded), once the streams are read.
    QList<quint64> streamSizes;
    QList<std::optional<quint32>> streamCrcs;
};

struct Streams
{
    quint64 packPosition = 0;
    QList<quint64> packSizes;
    QList<SevenZipFolder> folders;
};

// A folder's method: its coders' names from the last stored to the first, as 7-Zip lists them
// (a filter before the compressor it feeds: "BCJ LZMA:24"; the encryption after: "LZMA2:24
// 7zAES:19").
QString folderMethod(const SevenZipFolder &folder);
// Whether a coder is 7-Zip's AES encryption.
bool isEncryption(const Coder &coder);

// A count of things each described in a byte or more, which the fields left can hold.
quint64 countOf(BlockFields &fields);
// A vector of bits, the first the highest of its first byte.
QList<bool> bitVector(BlockFields &fields, quint64 count);
// The bits of a vector that may be all set: a byte saying whether all are, or the vector.
QList<bool> definedVector(BlockFields &fields, quint64 count);

// The pack, folder and stream descriptions up to their end, each folder given the size of its
// packed streams, which must lie in the archive, and the sizes and CRCs of its streams.
std::optional<Streams> readStreams(BlockFields &fields, const ArchiveBytes &bytes);

} // namespace SevenZip
