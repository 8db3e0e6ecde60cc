#include "media/atari/stimage.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/zipfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace DiskImages;

// Atari ST diskettes formatted by hmsa (Hatari's), filled by mtools and listed by mdir, then
// given the boot sector TOS writes, which the PC reader refuses.
class TestStImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString local(const QString &name) const { return m_dir.filePath(name); }

    // A diskette of hmsa's size ("ss", "ds") with a folder, files and a label, as mtools made it.
    QString makeDisk(const QString &name, const QString &size) const
    {
        const QString image = local(name);
        QFile::remove(image);
        QProcess hmsa;
        hmsa.setWorkingDirectory(m_dir.path());
        hmsa.start(QStringLiteral("hmsa"), {image, size});
        if (!hmsa.waitForFinished() || hmsa.exitCode() != 0) {
            qWarning() << "hmsa failed:" << hmsa.readAll();
        }
        const QString c = QStringLiteral("mcopy");
        buildImage(image, {{"mlabel", "::ST GAMES"},
                           {"mmd", "::GAMES"},
                           {c, "-m", local("readme"), "::README.TXT"},
                           {c, "-m", local("big"), "::GAMES/LEVEL1.DAT"}});
        return image;
    }

    // What TOS writes where DOS writes its jump and media byte.
    static void tosBootSector(QByteArray &image)
    {
        image[0] = char(0x60); // a 68000 branch
        image[1] = char(0x38);
        image[21] = char(0xF7);
    }

    // mdir's entries of the folder in the reader's terms: the name, the size, the minute.
    static QList<MdirEntry> readerEntries(Medium &medium, const QString &folder)
    {
        QList<MdirEntry> entries;
        for (const MediumEntry &entry : medium.list(folder)) {
            if (!entry.volumeLabel) {
                const QTime t = entry.modified.time();
                entries.append({entry.name, entry.folder ? 0 : entry.size, entry.folder,
                                QDateTime(entry.modified.date(), QTime(t.hour(), t.minute()))});
            }
        }
        std::sort(entries.begin(), entries.end(),
                  [](const MdirEntry &a, const MdirEntry &b) { return a.name < b.name; });
        return entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeMediumFile(local(QStringLiteral("readme")), "Read me.\r\n", QDateTime(QDate(1989, 4, 2), QTime(16, 5)));
        writeMediumFile(local(QStringLiteral("big")), QByteArray(30000, 'b'),
                        QDateTime(QDate(1990, 1, 3), QTime(8, 0)));
    }

    void tree_matchesMdir_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("capacity");
        QTest::newRow("single-sided") << "ss"
                                      << "360 KB";
        QTest::newRow("double-sided") << "ds"
                                      << "720 KB";
    }

    // With TOS's boot sector the PC reader refuses the diskette and the ST reader lists what
    // mdir listed before: names, sizes, times, the folder; the contents, label and serial.
    void tree_matchesMdir()
    {
        QFETCH(QString, size);
        const QString pc = makeDisk(QStringLiteral("pc.st"), size);
        const QList<MdirEntry> root = mdir(pc, {}, true);
        const QList<MdirEntry> games = mdir(pc, QStringLiteral("GAMES"), true);
        QCOMPARE(root.size(), 2);
        QByteArray bytes = readFile(pc);
        tosBootSector(bytes);
        const QString st = local(QStringLiteral("tos.st"));
        writeFile(st, bytes);
        copyFuzzSeed(st);
        QVERIFY_THROWS_EXCEPTION(MediumError, FatImage{st});

        StImage image(st);
        QCOMPARE(readerEntries(image, {}), root);
        QCOMPARE(readerEntries(image, QStringLiteral("GAMES")), games);
        QCOMPARE(image.open(QStringLiteral("GAMES/LEVEL1.DAT"))->readAll(), QByteArray(30000, 'b'));
        QCOMPARE(image.volumeIdentity().label, QStringLiteral("ST GAMES"));
        QCOMPARE(image.volumeIdentity().serial, QString::fromLatin1(bytes.mid(8, 3).toHex().toUpper()));
        const std::optional<OpenedMedium> opened = openStImage(st);
        QVERIFY(opened);
        QCOMPARE(opened->format, QStringLiteral("Atari ST"));
        QTEST(opened->capacity, "capacity");
        QCOMPARE(opened->freeBytes, mdirBytesFree(pc));
    }

    // An ST boot sector is taken under any name, but a diskette the PC reader reads is left to
    // it; a file named .st without an ST's parameters is refused.
    void opener()
    {
        QByteArray bytes = readFile(makeDisk(QStringLiteral("opener.st"), QStringLiteral("ds")));
        writeFile(local(QStringLiteral("pc.img")), bytes);
        QVERIFY(!openStImage(local(QStringLiteral("pc.img"))));
        tosBootSector(bytes);
        writeFile(local(QStringLiteral("tos.img")), bytes);
        QVERIFY(openStImage(local(QStringLiteral("tos.img"))));
        bytes[24] = 0; // no sectors a track
        writeFile(local(QStringLiteral("odd.st")), bytes);
        QVERIFY_THROWS_EXCEPTION(MediumError, openStImage(local(QStringLiteral("odd.st"))));
    }
};

QTEST_GUILESS_MAIN(TestStImage)
#include "tst_stimage.moc"
