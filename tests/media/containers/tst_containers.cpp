/*
 * Builds two FAT diskettes, turns them into container images with outside tools or the handmade
 * writers, and checks what the readers make of them. initTestCase() makes the raw images that the
 * test slots share, and converted() derives a container from one of them and keeps it as a fuzz
 * seed. One test compares decoded bytes, dump quality and the file tree with the raw image,
 * another patches a fresh container and expects a refusal or counted marks, and a third reads a
 * Mac disk written by floptool. The patches find their bytes from the diskette's layout, so they
 * depend on the order in which its files are written.
 */
#include "media/containers/containers.h"
#include "media/containers/handmadeimages.h"
#include "media/fat/fatimage.h"
#include "media/images/diskimage.h"
#include "media/sectors/logicaldisk.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace DiskImages;

using Patch = std::function<void(QByteArray &)>;
// Lets a patch function travel as a column of a test table and come back through QFETCH; the
// declaration has to stand at global scope, ahead of its first use there.
Q_DECLARE_METATYPE(Patch)

namespace {

// Succeeds only on a normal exit with status 0 within a minute. A tool that can't be started,
// crashes or takes too long counts as failed, and the end of its output is logged for the test
// report.
bool runTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that asks a question on its standard input meets the end of input at once instead of
    // waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAll().right(2000)
                             << process.errorString();
        return false;
    }
    return true;
}

// Every entry of the medium, folders first listed, as "path size time attributes" lines in order.
QStringList tree(Medium &medium, const QString &folder = {})
{
    QStringList rows;
    QList<MediumEntry> entries = medium.list(folder);
    // Sorting by name makes the rows independent of the order of the directory entries, so two
    // trees can be compared as plain lists.
    std::sort(entries.begin(), entries.end(),
              [](const MediumEntry &a, const MediumEntry &b) { return a.name < b.name; });
    for (const MediumEntry &e : entries) {
        const QString path = folder.isEmpty() ? e.name : folder + u'/' + e.name;
        // The last three digits are the folder, hidden and volume label flags: the hidden 16-byte
        // GAMES/SUB/DEEP.TXT has size 16 and ends in 010.
        rows.append(QStringLiteral("%1 %2 %3 %4%5%6")
                        .arg(path)
                        .arg(e.size)
                        .arg(e.modified.toString(Qt::ISODate))
                        .arg(e.folder)
                        .arg(e.hidden)
                        .arg(e.volumeLabel));
        if (e.folder) {
            // A folder's contents follow its own row directly, before its next sibling, each with
            // the full path from the root.
            rows.append(tree(medium, path));
        }
    }
    return rows;
}

// The whole disk in one read. A failed read gives an empty array, which can't equal a raw image,
// so the comparison fails rather than passing on uninitialized bytes.
QByteArray logicalBytes(LogicalDisk &disk)
{
    QByteArray bytes(disk.size(), Qt::Uninitialized);
    return disk.read(0, bytes.data(), bytes.size()) ? bytes : QByteArray();
}

// Where the record of the logical sector `number` (0 the boot sector) of a dsktrans dump of a
// 720 KB diskette starts: an IMD sector's type byte, a Teledisk sector's header.
qsizetype imdSectorAt(const QByteArray &imd, int number)
{
    // The text header ends at the first 0x1A byte, and the first track's header follows it.
    qsizetype at = imd.indexOf('\x1A') + 1;
    for (int track = 0;; ++track) {
        // A track's header is five bytes with the sector count in the fourth; the sector IDs come
        // next, one byte each, and then the sector records in that same order.
        const int count = quint8(imd[at + 3]);
        const QByteArrayView ids = QByteArrayView(imd).sliced(at + 5, count);
        at += 5 + count;
        for (int i = 0; i < count; ++i) {
            // IDs count from 1 and tracks run side by side, nine sectors each: sector 16 is ID 8
            // of track 1, as 1 * 9 + 8 - 1 = 16. The number must be one the dump holds, because
            // the walk has no other end.
            if (track * 9 + quint8(ids[i]) - 1 == number) {
                return at;
            }
            // An even type byte is followed by the single byte that fills the sector, an odd one
            // by all 512. This holds for dumps where every sector was read; type 0, which has no
            // data at all, is only put in by a patch after the walk.
            at += 1 + (quint8(imd[at]) % 2 == 0 ? 1 : 512);
        }
    }
}

// The Teledisk counterpart of imdSectorAt(), with the same numbering and the same need for the
// sector to exist. The patches rely on the offsets within the header it returns: the ID at 2, the
// flags at 4 and the CRC at 5.
qsizetype teledSectorAt(const QByteArray &td0, int number)
{
    // The tracks start right after the 12-byte file header. Each has a 4-byte header whose first
    // byte is the sector count.
    qsizetype at = 12;
    for (int track = 0;; ++track) {
        const int count = quint8(td0[at]);
        at += 4;
        for (int i = 0; i < count; ++i) {
            if (track * 9 + quint8(td0[at + 2]) - 1 == number) {
                return at;
            }
            // Six bytes of sector header, a 16-bit length, then as many bytes as that length says;
            // packed sectors differ in size, so each has to be stepped over by its own length.
            at += 6 + 2 + qFromLittleEndian<quint16>(td0.constData() + at + 6);
        }
    }
}

// DATA.BIN's first sector on the 720 KB diskette: the data area starts at sector 14, README.TXT
// takes cluster 2 (two sectors), DATA.BIN follows.
constexpr int dataBinSector = 16;

} // namespace

// QtTest runs the private slots in the order they are declared, after initTestCase(), and pairs
// each test with the slot of the same name ending in _data. The tests share one temporary folder,
// which goes away with the object.
class TestContainers final : public QObject
{
    Q_OBJECT

private:
    QString local(const QString &name) const { return m_dir.filePath(name); }

    // The raw image converted by the tool into `name`, also a fuzz seed.
    QString converted(const QString &raw, const QString &tool, const QString &type, const QString &name) const
    {
        const QString out = local(name);
        // Several rows use the same name, and damaged() overwrites the file with its patched
        // bytes. Removing it first means each row starts from a fresh container, and that the
        // check for its existence below can't be satisfied by an old one.
        QFile::remove(out);
        bool made = false;
        if (tool == QLatin1String("dsktrans")) {
            made = runTool(tool, {"-itype", "raw", "-otype", type, raw, out}, m_dir.path());
        } else if (tool == QLatin1String("hmsa")) {
            // hmsa writes disk.msa beside disk.st, and ends with status 1 when it has.
            const QString st = local(QFileInfo(name).completeBaseName() + QStringLiteral(".st"));
            QFile::remove(st);
            // Here execute() gives the exit status, or a negative number when the program can't
            // start or crashes, so status 1 passes. Whether the file was really written is settled
            // by the existence check at the end.
            made = QFile::copy(raw, st) && QProcess::execute(tool, {st}) >= 0;
        } else if (tool == QLatin1String("tdpack")) {
            // The plain dump is made by a nested call under its own name, so it becomes a fuzz
            // seed of its own beside the packed one.
            const QString plain = converted(raw, QStringLiteral("dsktrans"), QStringLiteral("tele"), name + ".plain");
            made = !plain.isEmpty();
            writeFile(out, advancedTeledisk(readFile(plain)));
        } else if (tool == QLatin1String("dmk")) {
            writeFile(out, dmkOf(readFile(raw)));
            made = true;
        } else if (tool == QLatin1String("d88")) {
            writeFile(out, d88Of(readFile(raw)));
            made = true;
        } else if (tool == QLatin1String("dc42")) {
            writeFile(out, diskCopy42Of(readFile(raw)));
            made = true;
        } else if (tool == QLatin1String("zip") || tool == QLatin1String("7z")) {
            // The raw image, or its dump by dsktrans of that type, alone in the archive.
            const QString inner =
                type.isEmpty() ? raw : converted(raw, QStringLiteral("dsktrans"), type, name + ".inner");
            // With -j zip stores the bare file name without its folders. The other options only
            // keep both tools quiet.
            const QStringList arguments = tool == QLatin1String("zip") ? QStringList{"-q", "-j", out, inner}
                                                                       : QStringList{"a", "-bd", "-bso0", out, inner};
            made = !inner.isEmpty() && runTool(tool, arguments, m_dir.path());
        } else if (tool == QLatin1String("gzip")) {
            // gzip replaces its input with a file of the same name plus .gz, so the raw image is
            // copied first: for hd.img.gz the copy is hd.img. Without the copy the shared raw
            // image would be gone for the later rows.
            made = QFile::copy(raw, local(QFileInfo(name).completeBaseName())) &&
                   runTool(tool, {"-f", "-9", local(QFileInfo(name).completeBaseName())}, m_dir.path());
        }
        // An empty path tells the caller that the container could not be made, whichever tool was
        // to make it.
        if (!made || !QFileInfo::exists(out)) {
            return {};
        }
        // The seed is taken here, before a test can damage the file; damaged() saves its patched
        // bytes as a further seed.
        copyFuzzSeed(out);
        return out;
    }

    // Holds each image and tool output of the run, and serves as the working folder of the tools.
    QTemporaryDir m_dir;
    QString m_dd; // 720 KB
    QString m_hd; // 1.44 MB

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeFile(local(QStringLiteral("README.TXT")), "Read me first.\r\n");
        // Long runs of one byte give the dumps sectors that pack down to a single byte. The change
        // from x to y falls inside the file's sector 136, at byte 368, so one sector holds both
        // and can't be packed that way.
        writeFile(local(QStringLiteral("DATA.BIN")), QByteArray(70000, 'x') + QByteArray(3000, 'y'));
        for (const auto &[image, format] : {std::pair{&m_dd, "720"}, std::pair{&m_hd, "1440"}}) {
            *image = local(QStringLiteral("raw%1.img").arg(QLatin1String(format)));
            // README.TXT has to be copied before DATA.BIN: it takes the first cluster, which is
            // what puts DATA.BIN at dataBinSector. The nested folders and the hidden file give
            // tree() something to descend into and a flag to report.
            QVERIFY(buildImage(*image, {{"mformat", "-C", "-f", format, "-v", "DUMPED", "::"},
                                        {"mcopy", local("README.TXT"), "::README.TXT"},
                                        {"mcopy", local("DATA.BIN"), "::DATA.BIN"},
                                        {"mmd", "::GAMES", "::GAMES/SUB"},
                                        {"mcopy", local("README.TXT"), "::GAMES/SUB/DEEP.TXT"},
                                        {"mattrib", "+h", "::GAMES/SUB/DEEP.TXT"}}));
        }
    }

    void decode_givesTheRawImage_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("floptoolType"); // floptool's name of the format it also reads
        // Both geometries have 80 cylinders and 2 sides; the sectors per track and the data rate
        // tell them apart. Rows of formats that report no recording mode or no rate spell out a
        // shorter text.
        const QString dd = QStringLiteral("80 x 2 x 9 x 512, MFM, 250 kbit/s");
        const QString hd = QStringLiteral("80 x 2 x 18 x 512, MFM, 500 kbit/s");
        const QString imd = QStringLiteral("ImageDisk LibDsk 1.5.9");
        const QString td = QStringLiteral("Teledisk 2.1");
        // clang-format off
        QTest::newRow("IMD 720 KB")           << m_dd << "dsktrans" << "imd"  << "dd.imd"    << imd                << dd << "imd";
        QTest::newRow("IMD 1.44 MB")          << m_hd << "dsktrans" << "imd"  << "hd.imd"    << imd                << hd << "imd";
        QTest::newRow("Teledisk 720 KB")      << m_dd << "dsktrans" << "tele" << "dd.td0"    << td                 << dd << "td0";
        QTest::newRow("Teledisk 1.44 MB")     << m_hd << "dsktrans" << "tele" << "hd.td0"    << td                 << hd << "td0";
        // The container name of a packed dump is the plain one with a suffix, so the test also
        // sees which of the two forms was recognized.
        QTest::newRow("Teledisk advanced 720 KB") << m_dd << "tdpack" << "" << "dda.td0" << td + ", advanced compression" << dd << "td0";
        QTest::newRow("Teledisk advanced 1.44 MB") << m_hd << "tdpack" << "" << "hda.td0" << td + ", advanced compression" << hd << "td0";
        QTest::newRow("D88 2DD") << m_dd << "d88" << "" << "dd.d88" << "D88" << dd << "d88";
        // floptool lays 2HD tracks out as PC-98 ones (8 sectors of 1 KB): it reads only the 2DD one.
        QTest::newRow("D88 2HD") << m_hd << "d88" << "" << "hd.d88" << "D88" << hd << "";
        QTest::newRow("DMK 720 KB") << m_dd << "dmk" << "" << "dd.dmk" << "DMK" << "80 x 2 x 9 x 512, MFM" << "dmk";
        QTest::newRow("DMK 1.44 MB") << m_hd << "dmk" << "" << "hd.dmk" << "DMK" << "80 x 2 x 18 x 512, MFM" << "dmk";
        QTest::newRow("CPC DSK 720 KB")       << m_dd << "dsktrans" << "dsk"  << "dd.dsk"    << "CPC DSK"          << "80 x 2 x 9 x 512" << "dsk";
        QTest::newRow("Extended DSK 1.44 MB") << m_hd << "dsktrans" << "edsk" << "hd.edsk"   << "Extended CPC DSK" << hd << "";
        QTest::newRow("CopyQM 720 KB")        << m_dd << "dsktrans" << "qm"   << "dd.cqm"    << "CopyQM"           << dd << "";
        QTest::newRow("CopyQM 1.44 MB")       << m_hd << "dsktrans" << "qm"   << "hd.cqm"    << "CopyQM"           << hd << "";
        QTest::newRow("MSA by hmsa")          << m_dd << "hmsa"     << ""     << "st.msa"    << "Atari MSA"        << "80 x 2 x 9 x 512, MFM" << "";
        QTest::newRow("DiskCopy 4.2 720 KB")  << m_dd << "dc42"     << ""     << "dd.dc42"   << "DiskCopy 4.2"     << dd << "";
        QTest::newRow("DiskCopy 4.2 1.44 MB") << m_hd << "dc42"     << ""     << "hd.dc42"   << "DiskCopy 4.2"     << hd << "";
        // Compression around a raw image is no dump format of its own, so the container and
        // geometry stay empty here and no sector is counted as good.
        QTest::newRow("gzip of a raw image")  << m_hd << "gzip"     << ""     << "hd.img.gz" << ""                 << "" << "";
        QTest::newRow("IMZ: a zipped image")  << m_hd << "zip"      << ""     << "hd.imz"    << ""                 << "" << "";
        // The archive is opened and then the dump inside it, and the quality reported is that of
        // the inner dump.
        QTest::newRow("ZIP of an IMD")        << m_dd << "zip"      << "imd"  << "dd.zip"    << imd                << dd << "";
        QTest::newRow("7z of a Teledisk")     << m_hd << "7z"       << "tele" << "hd.7z"     << td                 << hd << "";
        // clang-format on
    }

    // Each container decodes to the raw image it was made from, byte for byte, and the FAT reader
    // walks it as it walks the raw image; the drive sees the diskette the dump is of.
    void decode_givesTheRawImage()
    {
        QFETCH(QString, raw);
        QFETCH(QString, tool);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QString, geometry);
        QFETCH(QString, floptoolType);
        const QString image = converted(raw, tool, type, name);
        QVERIFY(!image.isEmpty());
        const std::shared_ptr<LogicalDisk> disk = openContainer(image);
        QVERIFY(disk);
        QVERIFY(logicalBytes(*disk) == readFile(raw));
        if (!floptoolType.isEmpty()) {
            // A reader of the format other than dsktrans, which wrote it, agrees on its bytes.
            const QString back = local(name + QStringLiteral(".back"));
            // An old result must not stand in for this run's output.
            QFile::remove(back);
            QVERIFY(
                runTool(QStringLiteral("floptool"), {"flopconvert", floptoolType, "pc", image, back}, m_dir.path()));
            // Both readers are held to the same bytes, and those were compared with the raw image
            // above, so a mistake shared by a format's writer and our reader would show here.
            QVERIFY(readFile(back) == logicalBytes(*disk));
        }
        const DumpQuality quality = disk->quality();
        QCOMPARE(quality.container, container);
        QCOMPARE(quality.geometry, geometry);
        // A dump of the 720 KB image has 737280 / 512 = 1440 good sectors, one of the 1.44 MB
        // image 2880. Images without a container keep no such count.
        QCOMPARE(quality.good, container.isEmpty() ? 0 : int(readFile(raw).size() / 512));
        QCOMPARE(quality.crcErrors + quality.missing + quality.weak, 0);

        std::optional<OpenedMedium> opened = openDiskImage(image);
        QVERIFY(opened);
        FatImage rawFat(raw);
        // The same reader walks the container's disk and the raw file, so a difference in the rows
        // comes from how the container was laid out.
        QCOMPARE(tree(*opened->medium), tree(rawFat));
        QCOMPARE(opened->medium->volumeIdentity(), rawFat.volumeIdentity());
        QCOMPARE(opened->driveType, qint16(rawFat.driveType()));
        QCOMPARE(opened->freeBytes, rawFat.freeKB() * 1024);
        QCOMPARE(opened->medium->dumpQuality(), quality);
    }

    void damaged_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Patch>("patch");
        // The text to be found in the error message. A row with a refusal ends there, so its marks
        // and dataBad are never looked at.
        QTest::addColumn<QString>("refusal");  // empty where the dump decodes with marks
        // In a row that decodes, a mark of -1 stands for some number above zero that isn't fixed
        // by the row.
        QTest::addColumn<QList<int>>("marks"); // CRC errors, missing, deleted, weak
        QTest::addColumn<int>("dataBad");      // DATA.BIN's bad sectors; -1: it lies on a hole
        // Keeps only the first bytes of the container, as a copy that stopped early would.
        const auto cut = [](qsizetype keep) { return Patch([keep](QByteArray &b) { b.truncate(keep); }); };
        // Adding 4 turns a type 1 or 2 record into 5 or 6. The parity stays as it was, so the
        // length of the data that follows is still read correctly.
        QTest::newRow("IMD sector read with a data error")
            << "dsktrans"
            << "imd"
            << "dd.imd" << Patch([](QByteArray &b) { b[imdSectorAt(b, dataBinSector)] += 4; }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        // The whole record, type byte and data, gives way to a single type 0 byte, which has no
        // data after it. The other records keep their contents and are only moved.
        QTest::newRow("IMD sector not read") << "dsktrans"
                                             << "imd"
                                             << "dd.imd" << Patch([](QByteArray &b) {
                                                    const qsizetype at = imdSectorAt(b, dataBinSector + 1);
                                                    b.remove(at, 1 + (quint8(b[at]) % 2 == 0 ? 1 : 512));
                                                    b.insert(at, '\0');
                                                })
                                             << "" << QList<int>{0, 1, 0, 0} << -1;
        // Adding 2 keeps the parity as well. Deleted data can still be read, so it is counted as a
        // mark but DATA.BIN shows no bad sector.
        QTest::newRow("IMD deleted data")
            << "dsktrans"
            << "imd"
            << "dd.imd" << Patch([](QByteArray &b) { b[imdSectorAt(b, dataBinSector)] += 2; }) << ""
            << QList<int>{0, 0, 1, 0} << 0;
        // The first track's header starts one byte after the 0x1A, which puts its sector count
        // four bytes after it. 255 sectors don't fit what follows.
        QTest::newRow("IMD header count huge")
            << "dsktrans"
            << "imd"
            << "dd.imd" << Patch([](QByteArray &b) { b[b.indexOf('\x1A') + 4] = char(0xFF); }) << "dd.imd is damaged"
            << QList<int>{} << 0;
        QTest::newRow("IMD cut off") << "dsktrans"
                                     << "imd"
                                     << "dd.imd" << cut(3000) << "dd.imd is damaged: it is cut short." << QList<int>{}
                                     << 0;
        // Only the stored CRC byte changes, so the sector's data no longer agrees with it although
        // the data itself is untouched.
        QTest::newRow("Teledisk sector's CRC flipped")
            << "dsktrans"
            << "tele"
            << "dd.td0" << Patch([](QByteArray &b) { b[teledSectorAt(b, dataBinSector) + 5] ^= 0x5A; }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        // Here the dump itself flags the error, in the sector's header, while data and CRC agree.
        // Sector 18 is the first one of track 2, so the walk crosses a track on the way.
        QTest::newRow("Teledisk sector marked with a CRC error")
            << "dsktrans"
            << "tele"
            << "dd.td0" << Patch([](QByteArray &b) { b[teledSectorAt(b, dataBinSector + 2) + 4] |= 0x02; }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        // Byte 8 is among the ten that the header's CRC covers, so the mismatch is found before
        // any track is looked at.
        QTest::newRow("Teledisk header damaged") << "dsktrans"
                                                 << "tele"
                                                 << "dd.td0" << Patch([](QByteArray &b) { b[8] = 7; })
                                                 << "its header's CRC does not agree" << QList<int>{} << 0;
        // Byte 12 is the first track's sector count, now 254.
        QTest::newRow("Teledisk header count huge")
            << "dsktrans"
            << "tele"
            << "dd.td0" << Patch([](QByteArray &b) { b[12] = char(0xFE); }) << "dd.td0 is damaged" << QList<int>{} << 0;
        // The 12-byte header is whole and agrees with its CRC, so it is the packed data that ends
        // too early.
        QTest::newRow("Teledisk advanced, cut off")
            << "tdpack"
            << ""
            << "dda.td0" << cut(1500) << "dda.td0 is damaged: it is cut short." << QList<int>{} << 0;
        QTest::newRow("Teledisk cut off")
            << "dsktrans"
            << "tele"
            << "dd.td0" << cut(5000) << "dd.td0 is damaged: it is cut short." << QList<int>{} << 0;
        // 256 bytes of disk information, then tracks of 256 + 9 * 512 bytes.
        QTest::newRow("DSK sector with a CRC error")
            << "dsktrans"
            << "dsk"
            << "dd.dsk" << Patch([](QByteArray &b) {
                   // One sector entry is 8 bytes, and the list starts 0x18 into the track's
                   // header. Sector 16 is entry 7 of track 1, so its entry lies at 256 + 4864 + 24
                   // + 56 = 5200, with the two status bytes at 5204 and 5205.
                   const qsizetype info = 256 + 4864 + 0x18 + 8 * (dataBinSector - 9);
                   b[info + 4] = 0x20;
                   b[info + 5] = 0x20;
               })
            << "" << QList<int>{1, 0, 0, 0} << 1;
        // Track 150 keeps its 256-byte header and 744 bytes of data, enough for one whole sector.
        // Of the 90 sectors in the last ten tracks 89 are therefore missing, all beyond the end of
        // DATA.BIN.
        QTest::newRow("DSK cut off: the tracks after are missing")
            << "dsktrans"
            << "dsk"
            << "dd.dsk" << cut(256 + 4864 * 150 + 1000) << "" << QList<int>{0, 9 * 10 - 1, 0, 0} << 0;
        QTest::newRow("DSK header count huge")
            << "dsktrans"
            << "dsk"
            << "dd.dsk" << Patch([](QByteArray &b) { b[0x30] = char(0xFF); })
            << "dd.dsk is damaged: it says it has 255 tracks of 2 sides." << QList<int>{} << 0;
        // Only the first status byte is set, unlike in the plain DSK row above, which sets both:
        // the error is then in the ID field and not in the data.
        QTest::newRow("Extended DSK ID field's CRC error")
            << "dsktrans"
            << "edsk"
            << "dd.edsk" << Patch([](QByteArray &b) { b[256 + 4864 + 0x18 + 8 * 7 + 4] = 0x20; }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        QTest::newRow("Extended DSK unformatted track") << "dsktrans"
                                                        << "edsk"
                                                        << "dd.edsk" << Patch([](QByteArray &b) {
                                                               // Track 10 (cylinder 5, head 0) holds sectors 90 to 98,
                                                               // inside DATA.BIN.
                                                               b[0x34 + 10] = 0;
                                                               // The size table's zero and the removed bytes belong
                                                               // together. With the zero alone the reader would
                                                               // take the old track 10 for track 11 and all later
                                                               // ones would shift.
                                                               b.remove(256 + 4864 * 10, 4864);
                                                           })
                                                        << "" << QList<int>{0, 9, 0, 0} << 9;
        // How many sectors are lost depends on how the data was packed, hence the open count.
        QTest::newRow("CopyQM cut off: the sectors after are missing")
            << "dsktrans"
            << "qm"
            << "dd.cqm" << cut(700) << "" << QList<int>{0, -1, 0, 0} << -1;
        // The checksum covers the data as a whole, so one flipped bit can't be pinned to a sector
        // and the image is refused instead of marked.
        QTest::newRow("DiskCopy 4.2 data disagreeing with its checksum")
            << "dc42"
            << ""
            << "dd.dc42" << Patch([](QByteArray &b) { b[84 + 5000] ^= 1; })
            << "dd.dc42 is damaged: its data does not agree with its checksum." << QList<int>{} << 0;
        // The archive that converted() made holds one image, so it is removed and built again with
        // both; zip would otherwise update the existing file.
        QTest::newRow("ZIP of two images")
            << "zip"
            << ""
            << "two.zip" << Patch([this](QByteArray &b) {
                   QFile::remove(local("two.zip"));
                   QVERIFY(runTool("zip", {"-q", "-j", local("two.zip"), m_dd, m_hd}, m_dir.path()));
                   b = readFile(local("two.zip"));
               })
            << "two.zip holds more than one file" << QList<int>{} << 0;
        // A ZIP keeps its central directory at the end, so the half that is left has lost it.
        QTest::newRow("ZIP cut off") << "zip"
                                     << ""
                                     << "cut.zip" << Patch([](QByteArray &b) { b.truncate(b.size() / 2); })
                                     << "cut.zip is a damaged archive" << QList<int>{} << 0;
        // Each sector takes 16 + 512 bytes after the 0x2B0-byte header, and d88Of() leaves the
        // status at byte 8 of a sector's header zero. For sector 16 that is 688 + 16 * 528 + 8 =
        // 9144.
        QTest::newRow("D88 sector with a data CRC error")
            << "d88"
            << ""
            << "dd.d88"
            << Patch([](QByteArray &b) { b[0x2B0 + (9 + dataBinSector - 9) * (16 + 512) + 8] = char(0xB0); }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        // The table of track offsets starts at 0x20 with four bytes each, so 0x24 is track 1. The
        // value is still positive as a signed 32-bit number and lies far beyond the file's end.
        QTest::newRow("D88 track outside the file")
            << "d88"
            << ""
            << "dd.d88" << Patch([](QByteArray &b) { qToLittleEndian<quint32>(0x7FFFFFF0, b.data() + 0x24); })
            << "dd.d88 is damaged: track 1 lies outside the file." << QList<int>{} << 0;
        // DMK tracks of 0x1900 bytes after the 16-byte header: their 128-byte table, 146 bytes of
        // gaps, then 658 bytes a sector, its data 60 bytes in.
        const auto dmkData = [](int sector) {
            // Sector 16 gives 16 + 6400 + 128 + 146 + 7 * 658 + 60 = 11356. The figures follow
            // from the gaps dmkOf() writes, and have to change with them.
            return 16 + (sector / 9) * 0x1900 + 128 + 146 + (sector % 9) * 658 + 60;
        };
        // Flips a bit in the sector's first data byte and leaves the CRC after the data as it was.
        QTest::newRow("DMK data disagreeing with its CRC")
            << "dmk"
            << ""
            << "dd.dmk" << Patch([dmkData](QByteArray &b) { b[dmkData(dataBinSector)] ^= 0x40; }) << ""
            << QList<int>{1, 0, 0, 0} << 1;
        // The ID's cylinder byte changed: the sector is still found by its place, its ID marked bad.
        QTest::newRow("DMK ID field disagreeing with its CRC")
            << "dmk"
            << ""
            << "dd.dmk" << Patch([dmkData](QByteArray &b) { b[dmkData(dataBinSector) - 60 + 12 + 3 + 1] ^= 0x01; })
            << "" << QList<int>{1, 0, 0, 0} << 1;
        // The byte just before the data is its mark, 0xFB, here made an ordinary gap byte. The ID
        // field is still there, but no data can be found for it, so the sector counts as missing.
        QTest::newRow("DMK sector without its data mark")
            << "dmk"
            << ""
            << "dd.dmk" << Patch([dmkData](QByteArray &b) { b[dmkData(dataBinSector + 1) - 1] = 0x4E; }) << ""
            << QList<int>{0, 1, 0, 0} << -1;
        QTest::newRow("gzip cut off") << "gzip"
                                      << ""
                                      << "dd.img.gz" << Patch([](QByteArray &b) { b.truncate(b.size() / 2); })
                                      << "dd.img.gz is damaged: its packed data is cut short or broken." << QList<int>{}
                                      << 0;
    }

    // floptool writes DiskCopy images of 800 KB Mac disks, their tags after the data: their
    // checksum agrees and their zoned tracks lay out as the disk's 1,600 sectors.
    void diskCopy42_readsFloptoolsMacDisk()
    {
        const QString image = local(QStringLiteral("mac.dc42"));
        QFile::remove(image);
        QVERIFY(runTool(QStringLiteral("floptool"), {"flopconvert", "pc", "dc42", m_dd, image}, m_dir.path()));
        copyFuzzSeed(image);
        const QByteArray bytes = readFile(image);
        // The header's word at 0x44 is the size of the tags, 12 bytes for each sector. This makes
        // sure that floptool really wrote some, or the test would not cover them.
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 0x44), 1600u * 12); // tags follow
        const std::shared_ptr<LogicalDisk> disk = openContainer(image);
        QVERIFY(disk);
        QCOMPARE(disk->size(), 819200);
        // The data starts after the 84-byte header and takes 1600 * 512 = 819200 bytes; the tags
        // behind it must not show up on the disk.
        QVERIFY(logicalBytes(*disk) == bytes.sliced(84, 819200));
        // The sectors per track fall from 12 to 8 in five zones of 16 cylinders: 16 * 2 * (12 + 11
        // + 10 + 9 + 8) = 1600.
        QCOMPARE(disk->quality().geometry, QStringLiteral("80 x 2 x 8-12 x 512, GCR"));
        QCOMPARE(disk->quality().good, 1600);
    }

    // Damaged dumps give the marks of what their dump could not read, or a refusal naming the
    // image; never a crash, a hang or zeros taken for data.
    void damaged()
    {
        QFETCH(QString, tool);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(Patch, patch);
        QFETCH(QString, refusal);
        QFETCH(QList<int>, marks);
        QFETCH(int, dataBad);
        const QString image = converted(m_dd, tool, type, name);
        QVERIFY(!image.isEmpty());
        QByteArray bytes = readFile(image);
        patch(bytes);
        // The patched bytes go back under the same name, because the reader opens the file itself
        // and a refusal has to name it.
        writeFile(image, bytes);
        writeFuzzSeed(bytes, name);
        if (!refusal.isEmpty()) {
            try {
                openDiskImage(image);
                // Reached only if nothing was thrown. An exception of a type other than
                // MediumError isn't caught here and fails the test too.
                QFAIL("a damaged dump opened");
            } catch (const MediumError &e) {
                QVERIFY2(e.text().contains(refusal), qPrintable(e.text()));
                QVERIFY2(e.text().contains(name), qPrintable(e.text()));
            }
            return;
        }
        std::optional<OpenedMedium> opened = openDiskImage(image);
        QVERIFY(opened);
        const DumpQuality quality = opened->medium->dumpQuality();
        // The order has to match that of the marks column, which is compared by position.
        const QList<int> seen{quality.crcErrors, quality.missing, quality.deleted, quality.weak};
        for (qsizetype i = 0; i < marks.size(); ++i) {
            if (marks[i] >= 0) {
                QCOMPARE(seen[i], marks[i]);
            } else {
                QVERIFY(seen[i] > 0);
            }
        }
        // Each of the diskette's 1440 sectors is counted under exactly one heading, so a sector
        // that is dropped or counted twice shows up even where a mark's number is left open.
        QCOMPARE(quality.good + seen[0] + seen[1] + seen[2] + seen[3], 1440);
        const QList<MediumEntry> root = opened->medium->list(QString());
        const auto data =
            std::find_if(root.cbegin(), root.cend(), [](const MediumEntry &e) { return e.name == "DATA.BIN"; });
        QVERIFY(data != root.cend());
        // Marks have to reach the file that lies on them: as a count of bad sectors in its entry,
        // or, where the row says -1, as an exception on opening it.
        if (dataBad >= 0) {
            QCOMPARE(data->badSectors, dataBad);
        } else {
            QVERIFY_THROWS_EXCEPTION(MediumError, opened->medium->open(QStringLiteral("DATA.BIN")));
        }
    }
};

// The main function sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
