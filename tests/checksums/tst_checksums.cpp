#include "checksums/checksums.h"
#include "support/zipfixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

#include <thread>
#include <vector>

#include <zlib.h>

namespace {

FileSums expectedSums(const QByteArray &data)
{
    return {QStringLiteral("%1").arg(
                quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))), 8, 16,
                QLatin1Char('0')),
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()),
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex())};
}

std::optional<FileSums> sumsOfData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return sumsOf(buffer);
}

} // namespace

// The three sums in one pass, checked against Qt's hashes and zlib on sizes around the reads'
// chunks and the size at which MD5 goes to a thread of its own, and from several threads at once
// (all but one of which then take MD5 themselves).
class TestChecksums final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sums_data()
    {
        QTest::addColumn<qsizetype>("size");
        for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(65535), qsizetype(65536), qsizetype(1) << 18,
                                     (qsizetype(1) << 18) + 1, qsizetype(3000017)}) {
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
        }
    }
    void sums()
    {
        QFETCH(qsizetype, size);
        const QByteArray data = randomBytes(size, quint32(size));
        QCOMPARE(sumsOfData(data), std::optional(expectedSums(data)));
    }

    void sums_fromSeveralThreadsAtOnce()
    {
        std::vector<QByteArray> data;
        for (quint32 seed = 0; seed < 6; ++seed) {
            data.push_back(randomBytes(2000000 + seed, seed));
        }
        std::vector<std::optional<FileSums>> sums(data.size());
        std::vector<std::thread> threads;
        for (size_t at = 0; at < data.size(); ++at) {
            threads.emplace_back([&, at] { sums[at] = sumsOfData(data[at]); });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        for (size_t at = 0; at < data.size(); ++at) {
            QCOMPARE(sums[at], std::optional(expectedSums(data[at])));
        }
    }
};

QTEST_GUILESS_MAIN(TestChecksums)
#include "tst_checksums.moc"
