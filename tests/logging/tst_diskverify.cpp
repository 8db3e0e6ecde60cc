#include "catalog/catalog.h"
#include "cli/clicommands.h"
#include "cli/verifycommand.h"
#include "logging/adddiskflow.h"
#include "logging/diskverify.h"
#include "logging/loggingcontext.h"
#include "media/fat/fatimage.h"
#include "support/diskimages.h"
#include "support/failingfolder.h"
#include "support/loggingtest.h"
#include "support/zipfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

namespace {

const QDateTime logged(QDate(1998, 3, 7), QTime(14, 7, 8));

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

} // namespace

// A disk verified against the diskette read again: what changed, what cannot be read, what is
// gone and what is new, on a folder and on a FAT image changed by mtools; the catalog untouched.
class TestDiskVerify final : public LoggingTest
{
    Q_OBJECT

private:
    void put(const QString &path, const QByteArray &bytes, const QDateTime &stamp = logged)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, stamp);
    }

    // voldex-cli verify's exit status.
    int verifyStatus()
    {
        LoggingContext verifying = context();
        return runVerifyCommand(verifying, m_catalog->disks(DiskOrder::DiskName).first());
    }

    // "outcome path detail" of each file verified, in the order verifyDisk gives them.
    QStringList verify(qint64 disk)
    {
        LoggingContext verifying = context();
        const std::optional<QList<VerifiedFile>> files = verifyDisk(verifying, disk, 1);
        if (!files) {
            return {QStringLiteral("failed")};
        }
        QStringList lines;
        for (const VerifiedFile &file : *files) {
            lines.append(QStringList{verifiedOutcomeName(file.outcome), file.path, file.detail}.join(u' ').trimmed());
        }
        return lines;
    }

private Q_SLOTS:
    void init() { startTest(); }

    void cleanup() { m_catalog.reset(); }

    // One byte changed keeps size and time: only the checksums tell. A file without sums is
    // compared by size and time alone. Nothing of the catalog is written.
    void verify_tellsEachOutcome()
    {
        put(QStringLiteral("SAME.TXT"), "same");
        put(QStringLiteral("BYTE.BIN"), QByteArray(5000, 'a'));
        put(QStringLiteral("TOUCHED.TXT"), "touched");
        put(QStringLiteral("GONE.TXT"), "gone");
        put(QStringLiteral("GAMES/GROWN.EXE"), "grown");
        const qint64 disk = addHashed(true);
        QVERIFY(disk);
        QCOMPARE(verify(disk),
                 QStringList({"unchanged A:\\GAMES\\GROWN.EXE", "unchanged A:\\BYTE.BIN", "unchanged A:\\GONE.TXT",
                              "unchanged A:\\SAME.TXT", "unchanged A:\\TOUCHED.TXT"}));
        QCOMPARE(verifyStatus(), int(CliDone));

        QByteArray changed(5000, 'a');
        changed[4321] = 'b';
        put(QStringLiteral("BYTE.BIN"), changed);
        put(QStringLiteral("TOUCHED.TXT"), "touched", logged.addSecs(3600));
        put(QStringLiteral("GAMES/GROWN.EXE"), "grown!");
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/GONE.TXT")));
        put(QStringLiteral("NEW.TXT"), "new");
        const QString catalogFile = m_catalog->path();
        const QByteArray before = fileHash(catalogFile);
        QCOMPARE(verify(disk),
                 QStringList({"changed A:\\GAMES\\GROWN.EXE size 5 -> 6, CRC-32, MD5, SHA-1",
                              "changed A:\\BYTE.BIN CRC-32, MD5, SHA-1", "new A:\\NEW.TXT", "unchanged A:\\SAME.TXT",
                              "changed A:\\TOUCHED.TXT time 1998-03-07 14:07:08 -> 1998-03-07 15:07:08",
                              "missing A:\\GONE.TXT"}));
        QCOMPARE(verifyStatus(), int(CliFailed));
        QCOMPARE(fileHash(catalogFile), before);
        QVERIFY(m_messages.shown().isEmpty());
    }

    // On an image: one byte of one file changed with mtools, its time kept, is the one change.
    void verify_findsTheByteChangedOnAnImage()
    {
        const QString image = m_dir.filePath(QStringLiteral("verify.img"));
        put(QStringLiteral("ONE.BIN"), QByteArray(2000, 'x'));
        put(QStringLiteral("TWO.BIN"), QByteArray(3000, 'y'));
        const auto copy = [&] {
            return DiskImages::mtools(QStringLiteral("mcopy"), image,
                                      {QStringLiteral("-o"), QStringLiteral("-m"),
                                       m_floppy + QStringLiteral("/ONE.BIN"), m_floppy + QStringLiteral("/TWO.BIN"),
                                       QStringLiteral("::")});
        };
        if (!DiskImages::mtools(
                QStringLiteral("mformat"), image,
                {QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("1440"), QStringLiteral("::")}) ||
            !copy()) {
            QSKIP("mtools is not available");
        }
        m_drives.drive(1).openMedium = [image] { return std::move(openFatImage(image).value().medium); };
        const qint64 disk = addHashed(true);
        QVERIFY(disk);
        QByteArray changed(3000, 'y');
        changed[0] = 'z';
        put(QStringLiteral("TWO.BIN"), changed);
        QVERIFY(copy());
        QCOMPARE(verify(disk), QStringList({"unchanged A:\\ONE.BIN", "changed A:\\TWO.BIN CRC-32, MD5, SHA-1"}));
    }

    // The files of a folder that cannot be listed now are unreadable, not missing.
    void verify_unreadableFolder()
    {
        put(QStringLiteral("ROOT.TXT"), "root");
        put(QStringLiteral("BAD/INSIDE.TXT"), "inside");
        const qint64 disk = addHashed(false);
        QVERIFY(disk);
        const QString floppy = m_floppy;
        m_drives.drive(1).openMedium = [floppy] {
            return std::make_unique<FailingFolder>(floppy, QStringLiteral("BAD"));
        };
        QCOMPARE(verify(disk),
                 QStringList({"unchanged A:\\ROOT.TXT", "unreadable A:\\BAD\\INSIDE.TXT Input/output error"}));
    }
};

QTEST_GUILESS_MAIN(TestDiskVerify)
#include "tst_diskverify.moc"
