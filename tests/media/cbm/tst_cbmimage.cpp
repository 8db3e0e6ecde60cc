#include "media/cbm/cbmimage.h"
#include "media/cbm/petscii.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

// Runs cc1541 with the arguments; its standard output, or nothing (with a warning) when it failed.
QByteArray cc1541(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("cc1541"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "cc1541" << arguments.join(u' ') << "failed:" << process.readAllStandardError()
                             << process.readAllStandardOutput();
        return {};
    }
    return process.readAllStandardOutput();
}

// What cc1541 lists of a disk, its characters as the C64's start-up set shows them (-U 1).
struct Cc1541Listing
{
    QString label;
    QString id;
    QStringList files; // "HELLO.PRG 254": name, type, blocks x 254, in directory order
    int freeBlocks = -1;
};

Cc1541Listing listing(const QString &image)
{
    Cc1541Listing listed;
    // 0 "GAMES DISK      " AB 2A
    static const QRegularExpression header(QStringLiteral("^0 \\x1b\\[7m\"(.{16})\" (..) ..\\x1b\\[m$"));
    // 12   "DATA FILE"        SEQ<   (after the closing quote, the name's hidden rest; * unclosed, < locked)
    static const QRegularExpression file(QStringLiteral("^(\\d+) +\"([^\"]*)\"\\S* +\\*?(\\S{3})<? *$"));
    static const QRegularExpression free(QStringLiteral("^(\\d+) BLOCKS FREE\\.$"));
    for (const QString &line : QString::fromUtf8(cc1541({"-m", "-U", "1", image})).split(u'\n')) {
        if (const QRegularExpressionMatch m = header.match(line); m.hasMatch()) {
            listed.label = m.captured(1).trimmed(); // the blanks cc1541 shows for the padding
            listed.id = m.captured(2);
        } else if (const QRegularExpressionMatch m = file.match(line); m.hasMatch()) {
            listed.files.append(
                QStringLiteral("%1.%2 %3").arg(m.captured(2), m.captured(3)).arg(m.captured(1).toInt() * 254));
        } else if (const QRegularExpressionMatch m = free.match(line); m.hasMatch()) {
            listed.freeBlocks = m.captured(1).toInt();
        }
    }
    return listed;
}

QStringList readerListing(CbmImage &image)
{
    QStringList files;
    for (const MediumEntry &entry : image.list(QString())) {
        if (!entry.volumeLabel) {
            files.append(QStringLiteral("%1 %2").arg(entry.name).arg(entry.size));
            if (entry.modified.isValid() || entry.folder || entry.hidden || entry.system) {
                files.last() += QStringLiteral(" with attributes");
            }
        }
    }
    return files;
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// Where the sector lies in a .d64 (the 1541's zones of 21, 19, 18 and 17 sectors a track).
qsizetype d64Offset(int track, int sector)
{
    int before = 0;
    for (int t = 1; t < track; ++t) {
        before += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
    }
    return qsizetype(before + sector) * 256;
}

// The directory entry of the file named so (in PETSCII) in the disk's first directory sector.
qsizetype entryOffset(const QByteArray &image, QByteArrayView name)
{
    const qsizetype directory = d64Offset(18, 1);
    const qsizetype at = image.indexOf(QByteArray(name.toByteArray() + char(0xA0)), directory);
    return at - 5;
}

} // namespace

// Commodore disks made by cc1541, compared with cc1541's own listing, and byte-patched damage.
class TestCbmImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString local(const QString &name) const { return m_dir.filePath(name); }

    // A disk with a file of every type, a locked and an unclosed one, directory art (an entry
    // without blocks whose count says 5), a second file of a name already there, and lower-case
    // names, which cc1541 writes as the C64's (unshifted) capitals.
    QString makeDisk(const QString &name, const QStringList &options) const
    {
        const QString image = local(name);
        QFile::remove(image);
        const QString small = local(QStringLiteral("hello.prg"));
        const QString medium = local(QStringLiteral("data.seq"));
        const QString large = local(QStringLiteral("large.usr"));
        // -m: cc1541 refuses two files of one name unless told the fast loader it checks them for is none.
        QStringList arguments = options + QStringList{"-m", "-n", "games disk", "-i", "ab 2a"};
        const QList<QStringList> files{
            {"-f", "hello", "-w", small},
            {"-f", "data file", "-T", "SEQ", "-w", medium},
            {"-f", "locked", "-P", "-w", small},
            {"-f", "notes", "-T", "USR", "-w", large},
            {"-f", "records", "-T", "REL", "-w", medium},
            {"-f", "#c1#d3 art#5c", "-T", "DEL", "-B", "5", "-L"},
            {"-N", "-f", "hello", "-w", large},
            {"-f", "open#a0x", "-O", "-T", "USR", "-w", small},
        };
        for (const QStringList &file : files) {
            arguments += file;
        }
        cc1541(arguments + QStringList{image});
        copyFuzzSeed(image);
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DiskImages::writeFile(local(QStringLiteral("hello.prg")), QByteArray("\x01\x08hello world", 13));
        DiskImages::writeFile(local(QStringLiteral("data.seq")), patterned(3000));
        DiskImages::writeFile(local(QStringLiteral("large.usr")), patterned(20000));
    }

    void directory_matchesCc1541_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("errorBytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("capacity");
        QTest::newRow("1541") << "disk.d64" << QStringList{} << false << "C64 1541"
                              << "170 KB";
        QTest::newRow("1541 with error bytes") << "errors.d64" << QStringList{} << true << "C64 1541"
                                               << "170 KB";
        QTest::newRow("1541 of 40 tracks") << "tracks40.d64" << QStringList{"-4"} << false << "C64 1541"
                                           << "192 KB";
        QTest::newRow("1571") << "disk.d71" << QStringList{} << false << "C128 1571"
                              << "341 KB";
        QTest::newRow("1581 with error bytes") << "disk.d81" << QStringList{} << true << "C64 1581"
                                               << "800 KB";
    }

    // Every entry as cc1541 lists it (name, type, blocks), the disk name, ID and free blocks, each
    // file's contents as written, and the format the drives record.
    void directory_matchesCc1541()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(bool, errorBytes);
        const QString path = makeDisk(name, options);
        const Cc1541Listing expected = listing(path);
        QCOMPARE(expected.files.size(), 8);
        if (errorBytes) {
            QByteArray bytes = DiskImages::readFile(path);
            bytes.append(QByteArray(bytes.size() / 256, '\x01'));
            DiskImages::writeFile(path, bytes);
            copyFuzzSeed(path);
        }

        CbmImage image(path);
        QStringList files = expected.files;
        // The second HELLO, named to tell it apart (the pattern matches whole lines).
        const qsizetype second = files.lastIndexOf(QRegularExpression(QStringLiteral("HELLO\\.PRG .*")));
        QVERIFY(second > 0);
        files[second].replace(QStringLiteral("HELLO."), QStringLiteral("HELLO~2."));
        QCOMPARE(readerListing(image), files);
        QCOMPARE(image.volumeIdentity(), (VolumeIdentity{expected.label, expected.id}));
        QCOMPARE(image.volumeIdentity(), (VolumeIdentity{QStringLiteral("GAMES DISK"), QStringLiteral("AB")}));
        const QList<MediumEntry> root = image.list({});
        QVERIFY(std::any_of(root.cbegin(), root.cend(),
                            [](const MediumEntry &e) { return e.volumeLabel && e.name == u"GAMES DISK"; }));
        // cc1541 counts the free sectors of a 1571's second BAM track too, which DOS keeps for itself.
        const int freeBlocks = expected.freeBlocks - (name.endsWith(u"d71") ? 18 : 0);
        QCOMPARE(image.freeBlocks(), freeBlocks);

        QCOMPARE(image.open(QStringLiteral("HELLO.PRG"))->readAll(), QByteArray("\x01\x08hello world", 13));
        QCOMPARE(image.open(QStringLiteral("HELLO~2.PRG"))->readAll(), patterned(20000));
        QCOMPARE(image.open(QStringLiteral("DATA FILE.SEQ"))->readAll(), patterned(3000));
        QCOMPARE(image.open(QStringLiteral("RECORDS.REL"))->readAll(), patterned(3000));
        QCOMPARE(image.open(QStringLiteral("♠♥ ART£.DEL"))->readAll(), QByteArray());

        const std::optional<OpenedMedium> opened = openCbmImage(path);
        QVERIFY(opened);
        QTEST(opened->format, "format");
        QTEST(opened->capacity, "capacity");
        QCOMPARE(opened->freeBytes, qint64(freeBlocks) * 254);
    }

    // Each byte reads as a character of its own; where cc1541 shows the byte as the C64 does,
    // the same one. cc1541 shows some codes alike that the C64 shows apart (A5, A7, AA, AF,
    // B6-B8, C3), and shows the apostrophe as a typographic one: those are left out of the
    // comparison.
    void petscii_readsEveryByteApart()
    {
        QSet<QString> seen;
        for (int code = 0; code < 256; ++code) {
            const QString character = decodePetscii(QByteArray(1, char(code)));
            QVERIFY2(!seen.contains(character), qPrintable(QString::number(code, 16)));
            seen.insert(character);
        }
        QCOMPARE(decodePetscii("\x60\xC0"), QStringLiteral("\uE060─"));

        const QSet<int> differ{0x22, 0x27, 0xA5, 0xA7, 0xAA, 0xAF, 0xB6, 0xB7, 0xB8, 0xC3};
        QByteArray codes;
        for (int code = 0x20; code < 0xE0; ++code) {
            if ((code < 0x60 || code > 0xA0) && !differ.contains(code)) {
                codes.append(char(code));
            }
        }
        const QString image = local(QStringLiteral("petscii.d64"));
        QFile::remove(image);
        QStringList arguments;
        QList<QByteArray> names;
        for (qsizetype at = 0; at < codes.size(); at += 16) {
            const QByteArray name = codes.mid(at, 16);
            names.append(name);
            QString escaped;
            for (const char byte : name) {
                escaped += QStringLiteral("#%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
            }
            arguments += QStringList{"-N", "-f", escaped, "-L"};
        }
        cc1541(arguments + QStringList{image});
        QStringList expected;
        for (const QByteArray &name : names) {
            expected.append(decodePetscii(name) + QStringLiteral(".PRG 0"));
        }
        QCOMPARE(listing(image).files, expected);
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing"); // what throws: "open", "list" or "read FILE"
        QTest::addColumn<QString>("message");
        const auto link = [](int track, int sector, int nextTrack, int nextSector) {
            return Patch([=](QByteArray &b) {
                b[d64Offset(track, sector)] = char(nextTrack);
                b[d64Offset(track, sector) + 1] = char(nextSector);
            });
        };
        const auto fileLink = [](int nextTrack, int nextSector) {
            return Patch([=](QByteArray &b) {
                const qsizetype entry = entryOffset(b, "HELLO");
                const qsizetype first = d64Offset(b[entry + 3], b[entry + 4]);
                b[first] = char(nextTrack);
                b[first + 1] = char(nextSector);
            });
        };
        QTest::newRow("size of no disk") << Patch([](QByteArray &b) { b.chop(1000); }) << "open"
                                         << "is not a Commodore disk image: 173848 bytes";
        QTest::newRow("header's track is not the directory's")
            << Patch([](QByteArray &b) { b[d64Offset(18, 0)] = 0; }) << "open"
            << "The directory header of %1 (track 18 sector 0) is damaged.";
        QTest::newRow("header read with an error")
            << Patch([](QByteArray &b) {
                   b.append(QByteArray(683, '\x01'));
                   b[174848 + d64Offset(18, 0) / 256] = 0x05;
               })
            << "open"
            << "(track 18 sector 0) is damaged: track 18 sector 0 was read with error 5.";
        QTest::newRow("directory loops") << link(18, 1, 18, 1) << "list"
                                         << "The directory of %1 is damaged: its chain of sectors returns to "
                                            "track 18 sector 1.";
        QTest::newRow("directory leaves the disk")
            << link(18, 1, 36, 0) << "list"
            << "The directory of %1 is damaged: track 36 sector 0 lies outside the disk.";
        QTest::newRow("sector beyond its track") << link(18, 1, 18, 19) << "list"
                                                 << "track 18 sector 19 lies outside the disk.";
        QTest::newRow("file loops") << Patch([](QByteArray &b) {
            const qsizetype entry = entryOffset(b, "HELLO");
            const qsizetype first = d64Offset(b[entry + 3], b[entry + 4]);
            b[first] = b[entry + 3];
            b[first + 1] = b[entry + 4];
        }) << "read HELLO.PRG"
                                    << "The file HELLO.PRG in %1 is damaged: its chain of sectors returns to";
        QTest::newRow("file leaves the disk") << fileLink(40, 0) << "read HELLO.PRG"
                                              << "The file HELLO.PRG in %1 is damaged: track 40 sector 0 lies outside";
        QTest::newRow("file's last sector counts no bytes")
            << fileLink(0, 0) << "read HELLO.PRG"
            << "The file HELLO.PRG in %1 is damaged: its last sector counts no bytes.";
    }

    // Damage gives a message naming the image and what is wrong; what comes before it still reads.
    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        const QString path = local(QStringLiteral("damaged.d64"));
        QFile::remove(path);
        cc1541({"-q", "-f", "hello", "-w", local(QStringLiteral("hello.prg")), path});
        QByteArray bytes = DiskImages::readFile(path);
        patch(bytes);
        DiskImages::writeFile(path, bytes);
        copyFuzzSeed(path);
        verifyDamage([&] { return std::make_unique<CbmImage>(path); }, failing, message, path);
    }

    void opener_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome"); // 0 left to others, 1 taken, 2 throws
        const QByteArray disk = DiskImages::readFile(makeDisk(QStringLiteral("opener.d64"), {}));
        QByteArray otherDos = disk;
        otherDos[d64Offset(18, 0) + 2] = 'X';
        QTest::newRow("named .d64") << "a.d64" << disk << 1;
        QTest::newRow("named .D81, not one") << "a.D81" << QByteArray(819200, '\0') << 2;
        QTest::newRow("unnamed, by its header") << "a.bin" << disk << 1;
        QTest::newRow("unnamed, another DOS version") << "a.bin" << otherDos << 0;
        QTest::newRow("named .d64, another DOS version") << "a.d64" << otherDos << 1;
        QTest::newRow("unnamed, its size but blank") << "a.img" << QByteArray(174848, '\0') << 0;
        QTest::newRow("unnamed, no disk's size") << "a.img" << disk.first(100000) << 0;
    }

    // A file named for a Commodore disk is one; another is taken only by its size and header.
    void opener()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        const QString path = local(name);
        DiskImages::writeFile(path, bytes);
        try {
            QCOMPARE(int(openCbmImage(path).has_value()), outcome);
        } catch (const MediumError &) {
            QCOMPARE(outcome, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestCbmImage)
#include "tst_cbmimage.moc"
