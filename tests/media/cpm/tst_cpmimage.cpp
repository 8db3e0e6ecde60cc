#include "media/cpm/cpmimage.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/shellcommand.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

// CP/M disks made by cpmtools (mkfs.cpm, cpmcp) for each format, compared with cpmls's listing,
// and byte-patched damage.
class TestCpmImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString local(const QString &name) const { return m_dir.filePath(name); }

    QByteArray shell(const QString &command) const { return runShell(command, m_dir.path()).value_or(QByteArray()); }

    // A disk of the format at its full size, with files in user areas 0 and 3: a small one, one
    // of several extents, one without an extension.
    QString makeDisk(const QString &diskdef, qint64 bytes) const
    {
        const QString image = local(diskdef + QStringLiteral(".img"));
        QFile::remove(image);
        shell(QStringLiteral("truncate -s %2 %1 && mkfs.cpm -f %3 %1 && cpmcp -f %3 %1 hello.txt 0:hello.txt && "
                             "cpmcp -f %3 %1 big.dat 3:big.dat && cpmcp -f %3 %1 hello.txt 3:noext")
                  .arg(image)
                  .arg(bytes)
                  .arg(diskdef));
        copyFuzzSeed(image);
        return image;
    }

    // cpmls -l's files as "USER:/NAME SIZE", names in upper case as the directory holds them.
    QStringList cpmls(const QString &diskdef, const QString &image) const
    {
        QStringList files;
        QString user;
        // "0:" then "-rw-rw-rw-    20000 Jan 01 1970  big.dat"
        static const QRegularExpression file(QStringLiteral("^\\S{10} +(\\d+) .{11}  (.+)$"));
        for (const QString &line : QString::fromLatin1(shell(QStringLiteral("cpmls -f %1 -l %2").arg(diskdef, image)))
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            if (line.endsWith(u':')) {
                user = line;
            } else if (const QRegularExpressionMatch m = file.match(line); m.hasMatch()) {
                files.append(QStringLiteral("%1/%2 %3").arg(user, m.captured(2).toUpper(), m.captured(1)));
            }
        }
        files.sort();
        return files;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DiskImages::writeFile(local(QStringLiteral("hello.txt")), "hello\r\n");
        QByteArray big(40000, '\0');
        for (qsizetype i = 0; i < big.size(); ++i) {
            big[i] = char(i * 31 + i / 977);
        }
        DiskImages::writeFile(local(QStringLiteral("big.dat")), big);
    }

    void tree_matchesCpmls_data()
    {
        QTest::addColumn<QString>("diskdef");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("capacity");
        // Skewed 128-byte sectors.
        QTest::newRow("IBM 3740 8\" SSSD") << "ibm-3740" << qint64(256256) << "CP/M IBM 3740"
                                           << "241 KB";
        // Kaypro II and Osborne 1 disks are the same size: the directory tells them apart.
        QTest::newRow("Kaypro II") << "kpii" << qint64(204800) << "CP/M Kaypro II"
                                   << "191 KB";
        QTest::newRow("Osborne 1") << "osborne1" << qint64(204800) << "CP/M Osborne 1"
                                   << "183 KB";
        QTest::newRow("Kaypro IV") << "kpiv" << qint64(409600) << "CP/M Kaypro IV"
                                   << "390 KB";
        QTest::newRow("Epson QX-10") << "epsqx10" << qint64(409600) << "CP/M Epson QX-10"
                                     << "376 KB";
        QTest::newRow("Amstrad CPC system") << "cpcsys" << qint64(184320) << "CP/M Amstrad CPC system"
                                            << "169 KB";
        QTest::newRow("P112, two-byte block numbers") << "p112" << qint64(1474560) << "CP/M P112"
                                                      << "1414 KB";
    }

    // Every file cpmls lists, in its user area, with its size; the contents as written; the
    // format, capacity and free space.
    void tree_matchesCpmls()
    {
        QFETCH(QString, diskdef);
        QFETCH(qint64, bytes);
        const QString path = makeDisk(diskdef, bytes);
        const QStringList expected = cpmls(diskdef, path);
        QCOMPARE(expected.size(), 3);
        CpmImage image(path);
        QCOMPARE(QString::fromLatin1(image.format().diskdef), diskdef);
        QStringList files;
        for (const MediumEntry &area : image.list({})) {
            if (area.volumeLabel) {
                QVERIFY(image.format().cpm3); // mkfs.cpm labels the disks of CP/M 3
                continue;
            }
            QVERIFY(area.folder);
            for (const MediumEntry &file : image.list(area.name)) {
                files.append(QStringLiteral("%1/%2 %3").arg(area.name, file.name).arg(file.size));
            }
        }
        files.sort();
        QCOMPARE(files, expected);
        QCOMPARE(image.open(QStringLiteral("0:/HELLO.TXT"))->readAll(), QByteArray("hello\r\n"));
        QCOMPARE(image.open(QStringLiteral("3:/BIG.DAT"))->readAll(), DiskImages::readFile(local("big.dat")));
        QCOMPARE(image.open(QStringLiteral("3:/NOEXT"))->readAll(), QByteArray("hello\r\n"));

        // "    3 Files occupying     22K,     169K Free."
        const QString summary = QString::fromLatin1(shell(QStringLiteral("cpmls -f %1 -D %2").arg(diskdef, path)));
        const QString free = summary.section(u',', -1).trimmed().section(u'K', 0, 0);
        QCOMPARE(image.freeBytes() / 1024, free.toLongLong());
        const std::optional<OpenedMedium> opened = openCpmImage(path);
        QVERIFY(opened);
        QTEST(opened->format, "format");
        QTEST(opened->capacity, "capacity");
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing"); // "open" (the image) or "read FILE"
        QTest::addColumn<QString>("message");
        // A Kaypro II's directory: track 1, 512-byte sectors in order, 32-byte entries.
        const qsizetype directory = 10 * 512;
        const auto entryOf = [=](const QByteArray &b, QByteArrayView name) {
            return b.indexOf(name.toByteArray(), directory) - 1;
        };
        QTest::newRow("a user area past 15")
            << Patch([=](QByteArray &b) { b[entryOf(b, "HELLO   TXT")] = 40; }) << "open"
            << "is not a CP/M disk image of a format Voldex knows.";
        QTest::newRow("a block outside the disk")
            << Patch([=](QByteArray &b) { b[entryOf(b, "HELLO   TXT") + 16] = char(250); }) << "open"
            << "is not a CP/M disk image";
        QTest::newRow("an extent missing") << Patch([=](QByteArray &b) {
            const qsizetype first = entryOf(b, "BIG     DAT");
            b[first + 12] = 5; // the first extent says it is the sixth
        }) << "read 3:/BIG.DAT"
                                           << "The file 3:/BIG.DAT in %1 is damaged: its extent 0 is missing.";
        QTest::newRow("a record count that lies")
            << Patch([=](QByteArray &b) {
                   const qsizetype at = entryOf(b, "HELLO   TXT");
                   b[at + 15] = char(0x80); // 128 records in one 1 KB block
                   b[at + 13] = 0;
               })
            << "read 0:/HELLO.TXT"
            << "The file 0:/HELLO.TXT in %1 is damaged: its blocks end before its size.";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QByteArray bytes = DiskImages::readFile(makeDisk(QStringLiteral("kpii"), 204800));
        patch(bytes);
        const QString path = local(QStringLiteral("damaged.img"));
        DiskImages::writeFile(path, bytes);
        copyFuzzSeed(path);
        verifyDamage([&] { return std::make_unique<CpmImage>(path); }, failing, message, path);
    }

    // Neither a blank image of a CP/M size nor one of another size is taken.
    void opener()
    {
        DiskImages::writeFile(local(QStringLiteral("zeros.img")), QByteArray(204800, '\0'));
        QVERIFY(!openCpmImage(local(QStringLiteral("zeros.img"))));
        DiskImages::writeFile(local(QStringLiteral("odd.img")), QByteArray(204801, char(0xE5)));
        QVERIFY(!openCpmImage(local(QStringLiteral("odd.img"))));
        DiskImages::writeFile(local(QStringLiteral("formatted.img")), QByteArray(204800, char(0xE5)));
        QVERIFY(openCpmImage(local(QStringLiteral("formatted.img"))));
    }
};

QTEST_GUILESS_MAIN(TestCpmImage)
#include "tst_cpmimage.moc"
