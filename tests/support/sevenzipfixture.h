#pragma once

#include <QByteArray>
#include <QList>

// 7z archives built byte for byte, for the layouts 7-Zip itself does not write but lists: each
// file with data stored (Copy) in a folder of its own, its header plain (not encoded).
struct SevenZipFile
{
    QByteArray name; // UTF-8
    QByteArray data; // empty: a stream of no bytes, as some writers store an empty file
    // No stream at all: an empty file or a folder, as 7-Zip writes them.
    bool emptyStream = false;
    bool folder = false; // with emptyStream
};

// What the header holds besides the files: the archive's properties (each a type, then its
// bytes), and a dummy property padding the files' properties.
struct SevenZipExtras
{
    QList<std::pair<quint8, QByteArray>> archiveProperties;
    qsizetype dummyBytes = 0;
};

QByteArray sevenZipArchive(const QList<SevenZipFile> &files, const SevenZipExtras &extras = {});
