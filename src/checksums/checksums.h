#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

// The three sums a file is known by, as the preservation sets' DAT files write them: lowercase
// hexadecimal, CRC-32 in 8 digits ("1a2b3c4d"), MD5 in 32, SHA-1 in 40.
struct FileSums
{
    QString crc32;
    QString md5;
    QString sha1;

    friend bool operator==(const FileSums &, const FileSums &) = default;
};

// The three sums taken together over one pass of the data.
class SumsOfData final
{
    Q_DISABLE_COPY_MOVE(SumsOfData)

public:
    SumsOfData();
    ~SumsOfData();

    void add(QByteArrayView data);
    // The sums of everything added; the object is spent afterwards.
    FileSums finish();

private:
    struct Digests;
    std::unique_ptr<Digests> m_digests;
    unsigned long m_crc;
};

// The sums of the device's data from where it stands to its end, read once. Nothing, with the
// device's error text in *error, when a read fails part way.
std::optional<FileSums> sumsOf(QIODevice &device, QString *error = nullptr);
