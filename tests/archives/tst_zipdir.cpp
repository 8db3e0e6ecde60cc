#include "archives/zipdir.h"
#include "media/foldermedium.h"
#include "support/fuzzseeds.h"
#include "support/scripteddrives.h"
#include "support/zipfixture.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A medium whose files stop answering after the first bytes, like a diskette taken out.
class FailingReads final : public Medium
{
public:
    explicit FailingReads(QString root)
        : m_folder(std::move(root))
    {}
    QList<MediumEntry> list(const QString &folder) override { return m_folder.list(folder); }
    std::unique_ptr<QIODevice> open(const QString &path) override
    {
        class Device final : public QBuffer
        {
        public:
            explicit Device(QByteArray bytes) { setData(std::move(bytes)); }

        protected:
            qint64 readData(char *, qint64) override { return -1; }
        };
        auto device = std::make_unique<Device>(m_folder.open(path)->readAll());
        device->open(QIODevice::ReadOnly);
        return device;
    }

private:
    FolderMedium m_folder;
};

QByteArray twoEntries()
{
    return craftZip({{"DOCS/README.TXT", "hello", 0}, {"B.TXT", "bb", 8}});
}

// The archive with its bytes at offset changed to value.
QByteArray damaged(const QByteArray &archive, const char *signature, int offset, char value)
{
    QByteArray bytes = archive;
    bytes[bytes.lastIndexOf(signature) + offset] = value;
    return bytes;
}

} // namespace

class TestZipDir final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void dateAndTimeTexts_data()
    {
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        QTest::newRow("leading zeros") << int(dosDate(1998, 3, 7)) << int(dosTime(14, 7, 8)) << "03/07/98"
                                       << "14:07:08";
        QTest::newRow("last second of a day") << int(dosDate(2005, 12, 31)) << int(dosTime(23, 59, 58)) << "12/31/05"
                                              << "23:59:58";
        QTest::newRow("midnight, 2000") << int(dosDate(2000, 1, 1)) << 0 << "01/01/00"
                                        << "00:00:00";
        // Fields a tool never writes are shown as stored, not made into another day.
        QTest::newRow("all zero") << 0 << 0 << "00/00/80"
                                  << "00:00:00";
        QTest::newRow("out of range") << int(dosDate(2107, 15, 31)) << int(dosTime(31, 63, 62)) << "15/31/07"
                                      << "31:63:62";
    }

    void dateAndTimeTexts()
    {
        QFETCH(int, date);
        QFETCH(int, time);
        ZipDirEntry entry;
        entry.dosDate = quint16(date);
        entry.dosTime = quint16(time);
        QTEST(entry.date(), "dateText");
        QTEST(entry.time(), "timeText");
    }

    void read_givesTheCentralDirectoryAsStored()
    {
        const QString root = m_dir.filePath(QStringLiteral("stored"));
        writeMediumFile(root + QStringLiteral("/GAMES/OLD.ZIP"),
                        craftZip({{"DOCS/README.TXT", "0123456789", 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), 4096},
                                  {"SUBDIR/", {}, 0, 0, 0},
                                  {"REDUCED.DAT", "xyz", 3, dosDate(1990, 2, 3), dosTime(1, 2, 4)}}));
        FolderMedium medium(root);
        ZipDir reader;
        QCOMPARE(reader.read(medium, QStringLiteral("GAMES/OLD.ZIP")), ZipDir::Read);
        const QList<ZipDirEntry> &entries = reader.entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, QStringLiteral("DOCS/README.TXT"));
        QCOMPARE(entries[0].compressedSize, 10);
        QCOMPARE(entries[0].uncompressedSize, 4096);
        QCOMPARE(entries[0].method, 8);
        QCOMPARE(entries[0].date(), QStringLiteral("03/07/98"));
        QCOMPARE(entries[0].time(), QStringLiteral("14:07:08"));
        QCOMPARE(entries[1].name, QStringLiteral("SUBDIR/"));
        QCOMPARE(entries[1].date(), QStringLiteral("00/00/80"));
        QCOMPARE(entries[2].method, 3);
        QCOMPARE(entries[2].time(), QStringLiteral("01:02:04"));

        reader.reset();
        QVERIFY(reader.entries().isEmpty());
        writeMediumFile(root + QStringLiteral("/EMPTY.ZIP"), craftZip({}));
        QCOMPARE(reader.read(medium, QStringLiteral("EMPTY.ZIP")), ZipDir::Read);
        QVERIFY(reader.entries().isEmpty());
    }

    void read_agreesWithZipinfo_data()
    {
        QTest::addColumn<QStringList>("zipOptions");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("ZIP64 records") << QStringList{QStringLiteral("-fz")};
    }

    void read_agreesWithZipinfo()
    {
        QFETCH(QStringList, zipOptions);
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        const QString zipinfo = QStandardPaths::findExecutable(QStringLiteral("zipinfo"));
        if (zip.isEmpty() || zipinfo.isEmpty()) {
            QSKIP("Info-ZIP zip and zipinfo are not installed (scripts/install-deps.sh --tests)");
        }
        QTemporaryDir tree;
        writeMediumFile(tree.filePath(QStringLiteral("DOCS/README.TXT")), QByteArray(3000, 'a'),
                        QDateTime(QDate(2005, 3, 7), QTime(14, 7, 8)));
        writeMediumFile(tree.filePath(QStringLiteral("A.TXT")), "x", QDateTime(QDate(1998, 12, 31), QTime(9, 5, 2)));
        writeMediumFile(tree.filePath(QStringLiteral("Long name with blanks.txt")), "long",
                        QDateTime(QDate(2010, 6, 1), QTime(0, 0, 0)));
        QProcess archiver;
        archiver.setWorkingDirectory(tree.path());
        // -X: no extra time fields, so zipinfo shows the MS-DOS date and time of the directory.
        archiver.start(zip, QStringList{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-X")} + zipOptions +
                                QStringList{QStringLiteral("OUT.ZIP"), QStringLiteral("DOCS"), QStringLiteral("A.TXT"),
                                            QStringLiteral("Long name with blanks.txt")});
        QVERIFY(archiver.waitForFinished());
        QCOMPARE(archiver.exitCode(), 0);
        copyFuzzSeed(tree.filePath(QStringLiteral("OUT.ZIP")));
        QProcess lister;
        lister.start(zipinfo, {QStringLiteral("-l"), QStringLiteral("-T"), tree.filePath(QStringLiteral("OUT.ZIP"))});
        QVERIFY(lister.waitForFinished());

        // "-rw-r--r--  3.0 unx  3000 tx  18 defN 20050307.140708 DOCS/README.TXT"
        QStringList expected;
        for (const QByteArray &line : lister.readAllStandardOutput().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() < 9 || fields.at(1) != QLatin1String("3.0")) {
                continue;
            }
            const QString stamp = fields.at(7);
            const QString method =
                fields.at(6).startsWith(QLatin1String("def")) ? QStringLiteral("8") : QStringLiteral("0");
            expected.append(
                QStringList{fields.mid(8).join(QLatin1Char(' ')), fields.at(3), fields.at(5), method,
                            stamp.mid(4, 2) + QLatin1Char('/') + stamp.mid(6, 2) + QLatin1Char('/') + stamp.mid(2, 2),
                            stamp.mid(9, 2) + QLatin1Char(':') + stamp.mid(11, 2) + QLatin1Char(':') + stamp.mid(13, 2)}
                    .join(QLatin1Char('|')));
        }
        QCOMPARE(expected.size(), 4); // DOCS/ counts as an entry too

        FolderMedium medium(tree.path());
        ZipDir reader;
        QCOMPARE(reader.read(medium, QStringLiteral("OUT.ZIP")), ZipDir::Read);
        QStringList read;
        for (const ZipDirEntry &entry : reader.entries()) {
            read.append(QStringList{entry.name, QString::number(entry.uncompressedSize),
                                    QString::number(entry.compressedSize), QString::number(entry.method), entry.date(),
                                    entry.time()}
                            .join(QLatin1Char('|')));
        }
        QCOMPARE(read, expected);
    }

    void read_resultCodes_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // written as ARC.ZIP
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        const QByteArray good = twoEntries();
        const QByteArray directory = good.mid(good.indexOf("PK\x01\x02"));
        QTest::newRow("sound") << good << "ARC.ZIP" << int(ZipDir::Read);
        QTest::newRow("no such file") << good << "OTHER.ZIP" << int(ZipDir::FileNotFound);
        QTest::newRow("no such folder") << good << "GONE/ARC.ZIP" << int(ZipDir::FileNotFound);
        QTest::newRow("a folder, not a file") << good << "SUB" << int(ZipDir::FileNotFound);
        QTest::newRow("text") << QByteArray("plain text, long enough to hold an end record if it were one") << "ARC.ZIP"
                              << int(ZipDir::NotAZipFile);
        QTest::newRow("no bytes at all") << QByteArray() << "ARC.ZIP" << int(ZipDir::NotAZipFile);
        QTest::newRow("end record cut off") << good.left(good.size() - 5) << "ARC.ZIP" << int(ZipDir::NotAZipFile);
        QTest::newRow("directory outside the file")
            << damaged(good, "PK\x05\x06", 16, char(0x7f)) << "ARC.ZIP" << int(ZipDir::Corrupt);
        QTest::newRow("more entries than headers")
            << damaged(damaged(good, "PK\x05\x06", 8, 5), "PK\x05\x06", 10, 5) << "ARC.ZIP" << int(ZipDir::Corrupt);
        QTest::newRow("header signature broken")
            << damaged(good, "PK\x01\x02", 2, 'X') << "ARC.ZIP" << int(ZipDir::Corrupt);
        QTest::newRow("name longer than the directory")
            << damaged(good, "PK\x01\x02", 28, char(0x70)) << "ARC.ZIP" << int(ZipDir::Corrupt);
        QTest::newRow("directory missing")
            << good.left(good.indexOf("PK\x01\x02")) + directory.mid(directory.indexOf("PK\x05\x06")) << "ARC.ZIP"
            << int(ZipDir::Corrupt);
    }

    void read_resultCodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(int, result);
        QTemporaryDir root;
        writeMediumFile(root.filePath(QStringLiteral("ARC.ZIP")), bytes);
        QDir(root.path()).mkdir(QStringLiteral("SUB"));
        FolderMedium medium(root.path());
        ZipDir reader;
        QCOMPARE(int(reader.read(medium, path)), result);
        QCOMPARE(reader.entries().size(), result == ZipDir::Read ? 2 : 0);
    }

    // An archive that cannot be read on a medium that still answers is unreadable, with the
    // system's reason; a medium that no longer answers is a drive not ready.
    void unreadableArchives_andMediumsGone()
    {
        QTemporaryDir root;
        writeMediumFile(root.filePath(QStringLiteral("ARC.ZIP")), twoEntries());
        ZipDir reader;
        FailingReads failing(root.path());
        QCOMPARE(reader.read(failing, QStringLiteral("ARC.ZIP")), ZipDir::Unreadable);
        QVERIFY(!reader.failure().isEmpty());
        QVERIFY(reader.entries().isEmpty());
        {
            QTemporaryDir gone;
            writeMediumFile(gone.filePath(QStringLiteral("ARC.ZIP")), twoEntries());
            FailingReads taken(gone.path());
            QVERIFY(gone.remove());
            QCOMPARE(reader.read(taken, QStringLiteral("ARC.ZIP")), ZipDir::DriveNotReady);
            QVERIFY(reader.failure().isEmpty());
        }

        ScriptedDrives drives;
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("A:\\"), QStringLiteral("ARC.ZIP")),
                 ZipDir::DriveNotReady);
        drives.insert(2, root.path());
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("B:\\"), QStringLiteral("ARC.ZIP")), ZipDir::Read);
        QCOMPARE(reader.entries().size(), 2);
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("C:\\"), QStringLiteral("ARC.ZIP")),
                 ZipDir::FileNotFound);
        QVERIFY(reader.entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZipDir)
#include "tst_zipdir.moc"
