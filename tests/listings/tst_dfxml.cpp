/*
 * Exports a small catalog as DFXML and lets a separate XML parser judge the result. The test fills
 * a catalog with two disks and three files, runs exportDfxml into a buffer, and readBack passes
 * the bytes to a Python script whose printed lines are compared with the expected ones. First one
 * disk is exported, then the whole catalog.
 */
#include "catalog/catalog.h"
#include "catalog/filesums.h"
#include "listings/dfxmlexport.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The DFXML export read back by Python's xml.etree, field by field, in the schema's order.
class TestDfxml final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Returns the script's lines without the empty ones. When the file cannot be written or Python
    // fails, the list is empty, so the caller's comparison fails, and for Python its error output
    // is shown as a warning.
    QStringList readBack(const QByteArray &xml)
    {
        const QString path = m_dir.filePath(QStringLiteral("export.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            return {};
        }
        // Flushes the buffered bytes, which Python would otherwise not find in the file.
        file.close();
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(DFXML_READER), path});
        if (!python.waitForFinished(30000) || python.exitCode() != 0) {
            qWarning() << python.readAllStandardError();
            return {};
        }
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void exportReadsBack()
    {
        auto catalog = Catalog::create(m_dir.filePath(QStringLiteral("dfxml.mdb")));
        // Name and format hold "<", ">", "&", a quote and a character outside ASCII, which must
        // all survive the round trip.
        const qint64 games = catalog->addDisk({0,
                                               QStringLiteral("Games <1> & more"),
                                               QStringLiteral("3½\" HD"),
                                               QStringLiteral("1.44 MB"),
                                               12,
                                               {},
                                               false,
                                               QStringLiteral("GAMES1"),
                                               QStringLiteral("1A2B-3C4D")});
        const qint64 other = catalog->addDisk({0, QStringLiteral("Other"), {}, {}, 0, {}});
        const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 8));
        const qint64 doom = catalog->addFile(
            {0, games, QStringLiteral("DOOM.EXE"), QStringLiteral("A:\\GAMES\\"), 123, stamp, true, false, {}});
        catalog->addFile({0, games, QStringLiteral("ÉTÉ.TXT"), QStringLiteral("A:\\"), 0, stamp, true, false, {}});
        catalog->addFile({0, other, QStringLiteral("X"), QStringLiteral("A:\\"), 1, stamp, true, false, {}});
        // Sums for DOOM.EXE alone. It reads back with two hashdigest elements, MD5 and SHA-1, and
        // no CRC; ÉTÉ.TXT has no such element, hence its two empty last fields.
        FileSumRows(*catalog).set(doom, FileSums{QStringLiteral("0badf00d"),
                                                 QStringLiteral("b1946ac92492d2347c6235b4d2611184"),
                                                 QStringLiteral("f572d396fae9206628714fb2ce00f72e94f2258f")});

        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const ExportOutcome outcome = exportDfxml(*catalog, games, out);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.rows, 2);
        QCOMPARE(readBack(out.data()),
                 QStringList({"dfxml 1.0 Voldex", "volume Games <1> & more|GAMES1|1A2B-3C4D|3½\" HD",
                              "file filename,filesize,mtime,hashdigest,hashdigest|A:\\GAMES\\DOOM.EXE|123|"
                              "1998-03-07T14:07:08|b1946ac92492d2347c6235b4d2611184|"
                              "f572d396fae9206628714fb2ce00f72e94f2258f",
                              "file filename,filesize,mtime|A:\\ÉTÉ.TXT|0|1998-03-07T14:07:08||"}));

        // With no disk id the export covers both disks: 2 + 1 files under two volumes.
        QBuffer all;
        all.open(QIODevice::WriteOnly);
        QCOMPARE(exportDfxml(*catalog, std::nullopt, all).rows, 3);
        QCOMPARE(readBack(all.data()).filter(QStringLiteral("volume ")).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDfxml)
#include "tst_dfxml.moc"
