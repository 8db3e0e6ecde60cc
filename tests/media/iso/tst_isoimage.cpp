#include "archives/zipdir.h"
#include "media/driveprobe.h"
#include "media/images/diskimage.h"
#include "media/iso/isoimage.h"
#include "platform/privateprofile.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

// Runs the program; its standard output, or nothing (with a warning) when it failed.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

// Every path of the image's tree, folders marked with a trailing "/", by walking the reader.
QStringList walkPaths(Medium &medium, const QString &folder = {})
{
    QStringList paths;
    for (const MediumEntry &entry : medium.list(folder)) {
        if (entry.volumeLabel) {
            continue;
        }
        const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
        paths.append(entry.folder ? path + u'/' : path);
        if (entry.folder) {
            paths += walkPaths(medium, path);
        }
    }
    paths.sort();
    return paths;
}

// Every path below the folder, folders marked with a trailing "/".
QStringList treePaths(const QString &root)
{
    QStringList paths;
    QDirIterator walk(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString relative = QDir(root).relativeFilePath(path);
        paths.append(walk.fileInfo().isDir() ? relative + u'/' : relative);
    }
    paths.sort();
    return paths;
}

// Where the primary tree's record of a name starts, found by its name's length and bytes (which
// lie at offset 32 of the record) after the volume descriptors.
qsizetype recordOf(const QByteArray &image, QByteArrayView stored)
{
    return image.indexOf(stored.toByteArray(), 18 * 2048) - 32;
}

const MediumEntry *findEntry(const QList<MediumEntry> &entries, const QString &name)
{
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [&name](const MediumEntry &e) { return e.name == name; });
    return found == entries.cend() ? nullptr : &*found;
}

} // namespace

// CD-ROM images made by xorriso, listed by isoinfo as the oracle, and byte-patched damage.
class TestIsoImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;
    QList<CraftedEntry> m_zipEntries{{"DOOM.EXE", "exe"}, {"DATA/DOOM1.WAD", "wad wad"}};
    const QDateTime m_stamp{QDate(1997, 5, 4), QTime(13, 14, 16)};

    QString local(const QString &name) const { return m_dir.filePath(name); }

    // An image of the source tree; `options` are mkisofs's ("-J", "-R").
    QString makeIso(const QString &name, const QStringList &options) const
    {
        const QString image = local(name);
        QFile::remove(image);
        run(QStringLiteral("xorriso"),
            QStringList{"-as", "mkisofs", "-quiet", "-V", "VOLDEX CD", "-o", image} + options + QStringList{m_source});
        copyFuzzSeed(image);
        return image;
    }

    // isoinfo's list of the tree it reads with the options, as the reader names its entries.
    QStringList isoinfoPaths(const QString &image, const QStringList &options) const
    {
        QStringList paths;
        // Joliet names are written in the character set named (UTF-8 is none isoinfo knows).
        const bool joliet = options.contains(QStringLiteral("-J"));
        const QStringList arguments = options + QStringList{"-f", "-i", image};
        const QByteArray listed =
            run(QStringLiteral("isoinfo"), joliet ? arguments + QStringList{"-j", "iso8859-1"} : arguments);
        const QStringList lines =
            (joliet ? QString::fromLatin1(listed) : QString::fromUtf8(listed)).split(u'\n', Qt::SkipEmptyParts);
        for (QString path : lines) {
            path = path.mid(1); // the leading "/"
            const bool versioned = path.contains(u';');
            path = path.section(u';', 0, 0);
            if (path.endsWith(u'.')) {
                path.chop(1);
            }
            // isoinfo marks no folder; the primary names of files all carry a version.
            const bool folder = options.isEmpty() ? !versioned : QFileInfo(m_source + u'/' + path).isDir();
            paths.append(folder ? path + u'/' : path);
        }
        paths.sort();
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = local(QStringLiteral("source"));
        writeMediumFile(m_source + QStringLiteral("/README.TXT"), "Read me first.\r\n", m_stamp);
        writeMediumFile(m_source + QStringLiteral("/Long file name.txt"), "long", m_stamp);
        writeMediumFile(m_source + QStringLiteral("/NOEXT"), "", m_stamp);
        writeMediumFile(m_source + QStringLiteral("/GAMES/SUB/LEVEL1.DAT"), QByteArray(5000, 'l'), m_stamp);
        writeMediumFile(m_source + QStringLiteral("/GAMES/Ünïcode name.txt"), "u", m_stamp);
        writeMediumFile(m_source + QStringLiteral("/GAMES/DOOM.ZIP"), craftZip(m_zipEntries), m_stamp);
    }

    void tree_matchesIsoinfo_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("isoinfoOptions");
        // xorriso writes Rock Ridge unless told not to.
        QTest::newRow("ISO 9660 names") << QStringList{"--norock"} << QStringList{};
        QTest::newRow("Joliet") << QStringList{"-J"} << QStringList{"-J"};
        QTest::newRow("Rock Ridge") << QStringList{"-R"} << QStringList{"-R"};
        QTest::newRow("Joliet and Rock Ridge: Joliet's names") << QStringList{"-J", "-R"} << QStringList{"-J"};
    }

    // The tree as isoinfo lists it; with long names, every file's size, time and contents as put in.
    void tree_matchesIsoinfo()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, isoinfoOptions);
        const QString image = makeIso(QStringLiteral("tree.iso"), options);
        IsoImage iso(image);
        const QStringList paths = walkPaths(iso);
        QCOMPARE(paths, isoinfoPaths(image, isoinfoOptions));
        const QList<MediumEntry> root = iso.list(QString());
        const MediumEntry *label = findEntry(root, QStringLiteral("VOLDEX CD"));
        QVERIFY(label && label->volumeLabel);
        if (isoinfoOptions.isEmpty()) {
            QVERIFY(paths.contains(QStringLiteral("LONG_FIL.TXT")));
            QCOMPARE(iso.open(QStringLiteral("GAMES/SUB/LEVEL1.DAT"))->readAll(), QByteArray(5000, 'l'));
            return;
        }
        QDirIterator files(m_source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString path = QDir(m_source).relativeFilePath(source);
            QVERIFY2(paths.contains(path), qPrintable(path));
            const std::unique_ptr<QIODevice> file = iso.open(path);
            QCOMPARE(file->readAll(), DiskImages::readFile(source));
            const QString folder = path.contains(u'/') ? path.section(u'/', 0, -2) : QString();
            const QList<MediumEntry> listed = iso.list(folder);
            const MediumEntry *entry = findEntry(listed, path.section(u'/', -1));
            QVERIFY(entry);
            QCOMPARE(entry->size, QFileInfo(source).size());
            QCOMPARE(entry->modified, m_stamp);
        }
    }

    // A ZIP archive on the CD reads through the medium, seeking in the image's bytes.
    void zipInside()
    {
        IsoImage iso(makeIso(QStringLiteral("zip.iso"), {"-J"}));
        const std::unique_ptr<QIODevice> file = iso.open(QStringLiteral("GAMES/DOOM.ZIP"));
        QVERIFY(!file->isSequential());
        QVERIFY(file->seek(file->size() - 22));
        QCOMPARE(file->read(4), QByteArray("PK\x05\x06"));
        ZipDir zip;
        QCOMPARE(zip.read(iso, QStringLiteral("GAMES/DOOM.ZIP")), ZipDir::Read);
        QStringList names;
        for (const ZipDirEntry &entry : zip.entries()) {
            names.append(entry.name);
        }
        QCOMPARE(names, (QStringList{"DOOM.EXE", "DATA/DOOM1.WAD"}));
    }

    void capacityText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("650 MB CD") << qint64(333000) * 2048 << "650 MB";
        QTest::newRow("700 MB CD") << qint64(360000) * 2048 << "703 MB";
        QTest::newRow("just below a megabyte") << qint64(1048575) << "1024 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1 MB";
        QTest::newRow("small") << qint64(187) * 2048 << "374 KB";
    }

    void capacityText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(cdCapacityText(bytes), text);
    }

    void drive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".iso") << "cd.iso";
        QTest::newRow("ISO 9660 under another name") << "cd.bin";
    }

    // A drive naming a CD image: format "CD-ROM", the volume's size as isoinfo reports it, no free
    // space, its files.
    void drive()
    {
        QFETCH(QString, name);
        const QString image = makeIso(name, {"-J"});
        const QString volumeSize = QString::fromUtf8(run(QStringLiteral("isoinfo"), {"-d", "-i", image}))
                                       .section(QStringLiteral("Volume size is: "), 1)
                                       .section(u'\n', 0, 0);
        QVERIFY(!volumeSize.isEmpty());
        const QString settings = local(QStringLiteral("voldex.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), image));
        SystemDrives drives(settings, openDiskImage);
        ScriptedMessageBox messages;
        const std::optional<DiskFormat> format = IdentifyDiskFormat(drives, messages, 1);
        QVERIFY(format);
        QCOMPARE(format->Format, QStringLiteral("CD-ROM"));
        QCOMPARE(format->Capacity, cdCapacityText(volumeSize.toLongLong() * 2048));
        QCOMPARE(format->freeKB, 0);
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(findEntry(drives.medium(1)->list(QStringLiteral("GAMES")), QStringLiteral("DOOM.ZIP")));
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        // Each step before the last works; the last throws MediumError. No steps: no opening.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message"); // how the error begins or ends
        const auto record = recordOf;
        const auto extentOf = [](const QByteArray &b, qsizetype at) {
            return qFromLittleEndian<quint32>(b.data() + at + 2);
        };
        const auto setExtent = [](QByteArray &b, qsizetype at, quint32 sector) {
            qToLittleEndian<quint32>(sector, b.data() + at + 2);
            qToBigEndian<quint32>(sector, b.data() + at + 6);
        };
        const QStringList none;
        QTest::newRow("no descriptor") << Patch([](QByteArray &b) { b.fill(0); }) << none << "is not a CD-ROM image.";
        QTest::newRow("cut before its descriptor")
            << Patch([](QByteArray &b) { b.truncate(16 * 2048 + 100); }) << none << "is not a CD-ROM image.";
        QTest::newRow("odd block size") << Patch([](QByteArray &b) {
            qToLittleEndian<quint16>(700, b.data() + 16 * 2048 + 128);
        }) << none << "volume descriptor of";
        QTest::newRow("folder holds the root") << Patch([=](QByteArray &b) {
            const quint32 root = qFromLittleEndian<quint32>(b.data() + 16 * 2048 + 156 + 2);
            setExtent(b, record(b, "\x05GAMES"), root);
        }) << QStringList{"list ", "list GAMES"}
                                               << "The folder GAMES in";
        QTest::newRow("folder outside the image")
            << Patch([=](QByteArray &b) { setExtent(b, record(b, "\x05GAMES"), 0x00FFFFFF); })
            << QStringList{"list ", "list GAMES"} << "The folder GAMES in";
        QTest::newRow("record shorter than its fixed part")
            << Patch([=](QByteArray &b) { b[record(b, "\x05GAMES")] = char(20); }) << QStringList{"list "}
            << "The root folder of";
        QTest::newRow("record shorter than its name")
            << Patch([=](QByteArray &b) { b[record(b, "\x05GAMES") + 32] = char(60); }) << QStringList{"list "}
            << "The root folder of";
        QTest::newRow("two records of one name")
            << Patch([=](QByteArray &b) { b.replace(record(b, "\x0CREADME.TXT;1") + 33, 12, "NOEXT.;1\0\0\0\0"); })
            << QStringList{"list "} << "The root folder of";
        QTest::newRow("file beyond the image") << Patch([=](QByteArray &b) {
            const qsizetype at = record(b, "\x0CREADME.TXT;1");
            setExtent(b, at, extentOf(b, at) + 100000);
        }) << QStringList{"list ", "open README.TXT"}
                                               << "The file README.TXT in";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QByteArray bytes = DiskImages::readFile(makeIso(QStringLiteral("whole.iso"), {"--norock"}));
        QVERIFY(bytes.size() > 20 * 2048);
        patch(bytes);
        const QString image = local(QStringLiteral("damaged.iso"));
        DiskImages::writeFile(image, bytes);
        copyFuzzSeed(image);
        qsizetype reached = 0;
        try {
            IsoImage iso(image);
            for (const QString &step : steps) {
                ++reached;
                const QString path = step.section(u' ', 1);
                if (step.startsWith(QLatin1String("list"))) {
                    iso.list(path);
                } else {
                    iso.open(path);
                }
            }
            QFAIL("no MediumError");
        } catch (const MediumError &error) {
            QCOMPARE(reached, steps.size());
            QVERIFY2(error.text().startsWith(message) || error.text().endsWith(message) ||
                         error.text().contains(message),
                     qPrintable(error.text()));
        }
    }

    // Folders nested deeper than ISO 9660 allows: genisoimage moves them to a folder of the root
    // and leaves a Rock Ridge pointer at their place, xorriso keeps them where they are. Either
    // way the tree reads as it was put in, each folder once, at its place.
    void deepFolders_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("moved");
        QTest::newRow("genisoimage moves them") << "genisoimage" << QStringList{"-R"} << true;
        QTest::newRow("genisoimage moves them to a hidden folder")
            << "genisoimage" << QStringList{"-R", "-hide-rr-moved"} << true;
        QTest::newRow("xorriso keeps them") << "xorriso" << QStringList{"-as", "mkisofs", "-R"} << false;
    }

    void deepFolders()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, options);
        QFETCH(bool, moved);
        const QString source = local(QStringLiteral("deep"));
        const QString deepest = QStringLiteral("a/b/c/d/e/f/g/h/i/j/Deep file.txt");
        writeMediumFile(source + u'/' + deepest, "at the bottom", m_stamp);
        writeMediumFile(source + QStringLiteral("/a/b/c/d/e/f/g/h/Side.txt"), "beside", m_stamp);
        writeMediumFile(source + QStringLiteral("/TOP.TXT"), "top", m_stamp);
        // The moved folder dated as its files are.
        run(QStringLiteral("touch"),
            {"-d", m_stamp.toString(Qt::ISODate), source + QStringLiteral("/a/b/c/d/e/f/g/h")});
        const QString image = local(QStringLiteral("deep.iso"));
        QFile::remove(image);
        run(program, options + QStringList{"-quiet", "-o", image, source});
        copyFuzzSeed(image);
        // Whether the tool moved folders shows in the tree isoinfo reads, which follows no pointer.
        QCOMPARE(run(QStringLiteral("isoinfo"), {"-R", "-f", "-i", image}).contains("rr_moved/"), moved);
        IsoImage iso(image);
        QCOMPARE(walkPaths(iso), treePaths(source));
        QCOMPARE(iso.open(deepest)->readAll(), QByteArray("at the bottom"));
        const QList<MediumEntry> seventh = iso.list(QStringLiteral("a/b/c/d/e/f/g"));
        const MediumEntry *moving = findEntry(seventh, QStringLiteral("h"));
        QVERIFY(moving && moving->folder);
        QCOMPARE(moving->modified, m_stamp);
    }

    // A file of several extents (as a file of 4 GB or more is written) is one file: its records
    // follow one another with one identifier, all but the last flagged. A xorriso image of two
    // files is made into one file of two extents by flagging the first and naming the second
    // as it.
    void severalExtents_data()
    {
        QTest::addColumn<bool>("renamed"); // the second record named as the first
        QTest::addColumn<bool>("lastFlagged");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("two extents, one file") << true << false << false;
        QTest::newRow("an extent followed by another file") << false << false << true;
        QTest::newRow("the last extent flagged too") << true << true << true;
    }

    void severalExtents()
    {
        QFETCH(bool, renamed);
        QFETCH(bool, lastFlagged);
        QFETCH(bool, damaged);
        const QString source = local(QStringLiteral("parts"));
        writeMediumFile(source + QStringLiteral("/PART1.DAT"), QByteArray(4096, 'a'), m_stamp);
        writeMediumFile(source + QStringLiteral("/PART2.DAT"), QByteArray(2000, 'b'), m_stamp);
        const QString made = local(QStringLiteral("parts.iso"));
        QFile::remove(made);
        run(QStringLiteral("xorriso"), {"-as", "mkisofs", "-quiet", "-R", "-o", made, source});
        QByteArray bytes = DiskImages::readFile(made);
        const qsizetype first = recordOf(bytes, "\x0BPART1.DAT;1");
        const qsizetype second = recordOf(bytes, "\x0BPART2.DAT;1");
        QVERIFY(first > 0 && second > first);
        bytes[first + 25] = char(bytes[first + 25] | 0x80);
        if (lastFlagged) {
            bytes[second + 25] = char(bytes[second + 25] | 0x80);
        }
        if (renamed) {
            bytes.replace(second + 33, 11, "PART1.DAT;1");
        }
        const QString image = local(QStringLiteral("extents.iso"));
        DiskImages::writeFile(image, bytes);
        copyFuzzSeed(image);
        IsoImage iso(image);
        if (damaged) {
            QVERIFY_THROWS_EXCEPTION(MediumError, iso.list(QString()));
            return;
        }
        QCOMPARE(walkPaths(iso), QStringList{"PART1.DAT"});
        const QList<MediumEntry> root = iso.list(QString());
        const MediumEntry *file = findEntry(root, QStringLiteral("PART1.DAT"));
        QVERIFY(file);
        QCOMPARE(file->size, 6096);
        const std::unique_ptr<QIODevice> read = iso.open(QStringLiteral("PART1.DAT"));
        QCOMPARE(read->size(), 6096);
        QCOMPARE(read->readAll(), QByteArray(4096, 'a') + QByteArray(2000, 'b'));
        // A read across the extents' border.
        QVERIFY(read->seek(4090));
        QCOMPARE(read->read(10), QByteArray(6, 'a') + QByteArray(4, 'b'));
    }

    // A file's time is Rock Ridge's time of last modification where it is recorded, the
    // record's own otherwise: the records' times are changed to 1 January 2001.
    void rockRidgeTime_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("rockRidge");
        QTest::newRow("Rock Ridge") << QStringList{"-R"} << true;
        QTest::newRow("no Rock Ridge") << QStringList{"--norock"} << false;
    }

    void rockRidgeTime()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, rockRidge);
        QByteArray bytes = DiskImages::readFile(makeIso(QStringLiteral("time.iso"), options));
        const qsizetype at = recordOf(bytes, "\x0CREADME.TXT;1");
        QVERIFY(at > 0);
        bytes.replace(at + 18, 7, QByteArray("\x65\x01\x01\x00\x00\x00\x00", 7));
        const QString image = local(QStringLiteral("retimed.iso"));
        DiskImages::writeFile(image, bytes);
        copyFuzzSeed(image);
        IsoImage iso(image);
        const QList<MediumEntry> root = iso.list(QString());
        const MediumEntry *file = findEntry(root, QStringLiteral("README.TXT"));
        QVERIFY(file);
        const QDateTime recorded = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime();
        QCOMPARE(file->modified, rockRidge ? m_stamp : QDateTime(recorded.date(), recorded.time()));
    }

    void volumeIdentity_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("primaryId"); // written over the primary descriptor's; empty: as made
        QTest::addColumn<QString>("label");
        QTest::newRow("ISO 9660") << QStringList{"--norock", "-V", "GAMES_CD"} << QByteArray() << "GAMES_CD";
        QTest::newRow("Joliet's over the primary's")
            << QStringList{"-J", "-V", "Games Disc 2"} << QByteArray("PRIMARY") << "Games Disc 2";
        QTest::newRow("Rock Ridge: the primary's")
            << QStringList{"-R", "-V", "Games Disc 2"} << QByteArray("PRIMARY") << "PRIMARY";
    }

    // The label is the volume identifier mkisofs -V wrote, Joliet's where the image has that tree;
    // ISO 9660 records no serial number.
    void volumeIdentity()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, primaryId);
        const QString image = makeIso(QStringLiteral("identity.iso"), options);
        if (!primaryId.isEmpty()) {
            QByteArray bytes = DiskImages::readFile(image);
            QCOMPARE(uchar(bytes[16 * 2048]), uchar(1)); // the primary descriptor
            bytes.replace(16 * 2048 + 40, 32, primaryId.leftJustified(32, ' '));
            DiskImages::writeFile(image, bytes);
        }
        IsoImage iso(image);
        QTEST(iso.volumeIdentity().label, "label");
        QCOMPARE(iso.volumeIdentity().serial, QString());
    }

    // A file compressed by zisofs (xorriso's filter) is listed with its own size, not the shorter
    // length of its extent: Rock Ridge's ZF entry gives it in the primary tree, the file's zisofs
    // header in the Joliet tree. A file too small to be worth compressing is left as it is.
    void zisofs_data()
    {
        QTest::addColumn<QString>("joliet");
        QTest::newRow("Rock Ridge") << "off";
        QTest::newRow("Joliet") << "on";
    }

    void zisofs()
    {
        QFETCH(QString, joliet);
        QByteArray text;
        for (int i = 0; i < 100000; ++i) {
            text += "line " + QByteArray::number(i) + " of a text that packs well\n";
        }
        const QString source = local(QStringLiteral("zisofs"));
        writeMediumFile(source + QStringLiteral("/BIG.TXT"), text, m_stamp);
        writeMediumFile(source + QStringLiteral("/SMALL.TXT"), "small\n", m_stamp);
        const QString image = local(QStringLiteral("zisofs.iso"));
        QFile::remove(image);
        run(QStringLiteral("xorriso"), {"-abort_on", "FAILURE", "-outdev", image, "-joliet", joliet, "-map", source,
                                        "/", "-set_filter_r", "--zisofs", "/", "--", "-commit"});
        copyFuzzSeed(image);
        QVERIFY2(QFileInfo(image).size() < text.size() / 2, "xorriso did not compress");
        IsoImage iso(image);
        const QList<MediumEntry> root = iso.list(QString());
        const MediumEntry *big = findEntry(root, QStringLiteral("BIG.TXT"));
        const MediumEntry *small = findEntry(root, QStringLiteral("SMALL.TXT"));
        QVERIFY(big && small);
        QCOMPARE(big->size, text.size());
        QCOMPARE(small->size, 6);
    }

    // The capacity is the volume's size, which a damaged descriptor may claim as 2^32 blocks
    // (8,388,608 MB): it never exceeds the image's own size.
    void capacityWithinTheImage()
    {
        const QString whole = makeIso(QStringLiteral("sized.iso"), {"--norock"});
        const qint64 volume = IsoImage(whole).capacity();
        QByteArray bytes = DiskImages::readFile(whole);
        QCOMPARE(volume, bytes.size());
        qToLittleEndian<quint32>(0xFFFFFFFF, bytes.data() + 16 * 2048 + 80);
        qToBigEndian<quint32>(0xFFFFFFFF, bytes.data() + 16 * 2048 + 84);
        const QString damaged = local(QStringLiteral("oversized.iso"));
        DiskImages::writeFile(damaged, bytes);
        QCOMPARE(IsoImage(damaged).capacity(), bytes.size());
        QCOMPARE(openIsoImage(damaged)->capacity, cdCapacityText(bytes.size()));
    }

    // Only .iso files must be CD images; other files are left to the other readers.
    void opener()
    {
        const QString text = local(QStringLiteral("notes.txt"));
        DiskImages::writeFile(text, "no CD here");
        QVERIFY(!openIsoImage(text));
        const QString named = local(QStringLiteral("fake.iso"));
        DiskImages::writeFile(named, QByteArray(40000, 0));
        try {
            openIsoImage(named);
            QFAIL("no MediumError");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), named + QStringLiteral(" is not a CD-ROM image."));
        }
    }

    // A drive whose image is a volume that is not read holds no diskette, and says which it is.
    void unreadVolumeIsExplained()
    {
        QByteArray ntfs(65536, 0);
        ntfs.replace(3, 8, "NTFS    ");
        const QString image = local(QStringLiteral("c.img"));
        DiskImages::writeFile(image, ntfs);
        const QString settings = local(QStringLiteral("unread.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), image));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("B"), m_source));
        SystemDrives drives(settings, openDiskImage);
        qint64 freeKB = 0;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));
        QCOMPARE(noDisketteDetail(drives),
                 QStringLiteral("A: %1 holds an NTFS volume, which Voldex does not read.").arg(image));
    }
};

QTEST_GUILESS_MAIN(TestIsoImage)
#include "tst_isoimage.moc"
