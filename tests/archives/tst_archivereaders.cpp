#include "archives/archivebytes.h"
#include "archives/archivefiles.h"
#include "archives/zipdir.h"
#include "support/rarfixture.h"
#include "support/sevenzipfixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// An LZH of one symbolic link, LINK to B.BIN, in a header of level 2 as LHa for UNIX writes one
// (method -lhd-, the target after a "|" in the name, the Unix mode in an extended header), with
// the original size given; no tool of the project's writes links into an LZH.
QByteArray lzhLink(quint32 originalSize)
{
    const auto le = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) {
            out.append(char(value >> (8 * i)));
        }
        return out;
    };
    const QByteArray name("LINK|B.BIN");
    const QByteArray extended = le(5, 2) + char(0x00) + le(0, 2) +           // the header's CRC-16, for now 0
                                le(3 + name.size(), 2) + char(0x01) + name + // the name
                                le(5, 2) + char(0x50) + le(0120777, 2) +     // the Unix mode
                                le(0, 2);
    QByteArray header = le(24 + extended.size(), 2) + "-lhd-" + le(0, 4) + le(originalSize, 4) + le(889279628, 4) +
                        char(0x20) + char(2) + le(0, 2) + 'U' + extended;
    quint16 crc = 0; // CRC-16 (the polynomial 0xA001) of the whole header
    for (const char byte : header) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        }
    }
    header.replace(27, 2, le(crc, 2));
    return header + '\0';
}

} // namespace

class TestArchiveReaders final : public ArchiveFilesTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        makeFiles();
        const QByteArray text = readMeText();
        const QDateTime when = stamp();
        const quint32 dos =
            quint32(((when.date().year() - 1980) << 9) | (when.date().month() << 5) | when.date().day()) << 16 |
            quint32((when.time().hour() << 11) | (when.time().minute() << 5) | (when.time().second() / 2));
        const RarFiles files{{"READ.TXT", text}, {"B.BIN", "hi\n"}};
        write(QStringLiteral("R4.RAR"), rar4Archive(files, dos));
        write(QStringLiteral("R5.RAR"), rar5Archive(files, quint32(when.toSecsSinceEpoch())));
        write(QStringLiteral("B4.RAR"), rar4Archive(files, dos, 0x35));
        write(QStringLiteral("B5.RAR"), rar5Archive(files, quint32(when.toSecsSinceEpoch()), 5, 5));
        write(QStringLiteral("S4.RAR"), rar4Archive(files, dos, 0x33, RarSolid));
        write(QStringLiteral("S5.RAR"), rar5Archive(files, quint32(when.toSecsSinceEpoch()), 3, 2, RarSolid));
        write(QStringLiteral("E4.RAR"), rar4Archive(files, dos, 0x33, RarDataEncrypted));
        write(QStringLiteral("E5.RAR"), rar5Archive(files, quint32(when.toSecsSinceEpoch()), 3, 2, RarDataEncrypted));
        write(QStringLiteral("W5.RAR"), rar5Archive(files, quint32(when.toSecsSinceEpoch()), 0, 0, RarWindowsTime));
        write(QStringLiteral("H4.RAR"), rar4Archive(files, dos, 0x33, RarHeadersEncrypted));
        write(QStringLiteral("H5.RAR"),
              rar5Archive(files, quint32(when.toSecsSinceEpoch()), 3, 2, RarHeadersEncrypted));
    }

    // Each format made by its own tool (RAR, which has none among free software, byte-built) is
    // listed entry for entry as that tool or bsdtar lists it, dated as the files were, its
    // methods named in the format's terms.
    void listsAsItsToolDoes_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("list");
        // The tool's listing: one match an entry, with the groups name, size and (when the tool
        // shows it) packed.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("methods");
        // Whether the tool writes the DOS fields in UTC (gcab does) rather than in local time.
        QTest::addColumn<bool>("utc");

        const QString files = QStringLiteral(" READ.TXT B.BIN SUB/C.TXT");
        const QString bsdtar =
            QStringLiteral(R"(^\S+\s+\d+\s+\S+\s+\S+\s+(?<size>\d+)\s+\w+\s+\d+\s+\S+\s+(?<name>\S+)$)");
        QTest::newRow("LZH") << "T.LZH"
                             << "lha a T.LZH" + files << "lha v T.LZH"
                             << R"(^\S+\s+(?<packed>\d+)\s+(?<size>\d+)\s+\S+\s+-l..-\s+\S+\s+.{12}\s(?<name>\S+)$)"
                             << QStringList{"-lh5-", "-lh0-", "-lh0-"} << false;
        // libarchive reads past the first 64 KB through its own position in the archive, which the
        // reader's own reads of the headers leave alone.
        QTest::newRow("LZH, an entry of over 64 KB packed before another")
            << "P.LZH"
            << "lha a P.LZH BIG.TXT B.BIN"
            << "lha v P.LZH"
            << R"(^\S+\s+(?<packed>\d+)\s+(?<size>\d+)\s+\S+\s+-l..-\s+\S+\s+.{12}\s(?<name>\S+)$)"
            << QStringList{"-lh5-", "-lh0-"} << false;
        QTest::newRow("LHA, lower case")
            << "t.lha"
            << "lha a t.lha" + files << "lha v t.lha"
            << R"(^\S+\s+(?<packed>\d+)\s+(?<size>\d+)\s+\S+\s+-l..-\s+\S+\s+.{12}\s(?<name>\S+)$)"
            << QStringList{"-lh5-", "-lh0-", "-lh0-"} << false;
        QTest::newRow("ARJ") << "T.ARJ"
                             << "arj a T.ARJ" + files + " >/dev/null"
                             << "arj v T.ARJ"
                             << R"(^\d{3}\) (?<name>\S+)\n\s*\d+ \w+\s+(?<size>\d+)\s+(?<packed>\d+))"
                             << QStringList{"Method 1", "Stored", "Stored"} << false;
        QTest::newRow("ARC") << "T.ARC"
                             << "arc a T.ARC" + files + " >/dev/null"
                             << "arc v T.ARC"
                             << R"(^(?<name>[A-Z.]+)\s+(?<size>\d+)\s+\S+\s+\d+%\s+(?<packed>\d+)\s+\d+ \w+ \d+)"
                             << QStringList{"Stored", "Stored", "Crunched"} << false;
        QTest::newRow("PAK") << "T.PAK"
                             << "arc a T.PAK" + files + " >/dev/null"
                             << "arc v T.PAK"
                             << R"(^(?<name>[A-Z.]+)\s+(?<size>\d+)\s+\S+\s+\d+%\s+(?<packed>\d+)\s+\d+ \w+ \d+)"
                             << QStringList{"Stored", "Stored", "Crunched"} << false;
        // 7-Zip's listing names each entry's method (and no compressed size of a CAB's entry).
        const QString sevenZipCab =
            QStringLiteral(R"(^Path = (?<name>\S+)\nSize = (?<size>\d+)\n(?:.*\n)*?Method = (?<method>\S+))");
        QTest::newRow("CAB") << "T.CAB"
                             << "gcab -c -z T.CAB" + files << "7z l -slt T.CAB | sed '1,/^----------$/d'" << sevenZipCab
                             << QStringList{"MSZIP", "MSZIP", "MSZIP"} << true;
        QTest::newRow("CAB, stored") << "S.CAB"
                                     << "gcab -c S.CAB" + files << "7z l -slt S.CAB | sed '1,/^----------$/d'"
                                     << sevenZipCab << QStringList{"None", "None", "None"} << true;
        QTest::newRow("7z") << "T.7Z"
                            << "7z a T.7Z" + files + " >/dev/null"
                            << "7z l -slt T.7Z | sed '1,/^----------$/d'"
                            << R"(^Path = (?<name>\S+)\nSize = (?<size>\d+)\n(?:.*\n)*?Method = (?<method>\S+))"
                            << QStringList{"LZMA2:12", "LZMA2:12", "LZMA2:12"} << false;
        QTest::newRow("TAR") << "T.TAR"
                             << "tar cf T.TAR" + files << "bsdtar -tvf T.TAR" << bsdtar
                             << QStringList{"Stored", "Stored", "Stored"} << false;
        QTest::newRow("TGZ") << "T.TGZ"
                             << "tar czf T.TGZ" + files << "bsdtar -tvf T.TGZ" << bsdtar
                             << QStringList{"gzip", "gzip", "gzip"} << false;
        QTest::newRow("TAR.GZ") << "T.TAR.GZ"
                                << "tar czf T.TAR.GZ" + files << "bsdtar -tvf T.TAR.GZ" << bsdtar
                                << QStringList{"gzip", "gzip", "gzip"} << false;
        QTest::newRow("TAZ") << "T.TAZ"
                             << "tar cf - " + files + " | compress -c > T.TAZ"
                             << "bsdtar -tvf T.TAZ" << bsdtar
                             << QStringList{"compress (.Z)", "compress (.Z)", "compress (.Z)"} << false;
        const QString sevenZipRar = QStringLiteral(
            R"(^Path = (?<name>\S+)\n(?:.*\n)*?Size = (?<size>\d+)\nPacked Size = (?<packed>\d+)\n(?:.*\n)*?Method = (?<method>[^\n]+))");
        const auto sevenZip = [](const char *archive) {
            return QStringLiteral("7z l -slt %1 | sed '1,/^----------$/d'").arg(QLatin1String(archive));
        };
        QTest::newRow("RAR 4") << "R4.RAR"
                               << "true" << sevenZip("R4.RAR") << sevenZipRar << QStringList{"m0:16", "m0:16"} << false;
        QTest::newRow("RAR 4, best") << "B4.RAR"
                                     << "true" << sevenZip("B4.RAR") << sevenZipRar << QStringList{"m5:16", "m5:16"}
                                     << false;
        QTest::newRow("RAR 5") << "R5.RAR"
                               << "true" << sevenZip("R5.RAR") << sevenZipRar << QStringList{"v6:m0:128K", "v6:m0:128K"}
                               << false;
        QTest::newRow("RAR 5, best") << "B5.RAR"
                                     << "true" << sevenZip("B5.RAR") << sevenZipRar
                                     << QStringList{"v6:m5:4M", "v6:m5:4M"} << false;
        // A solid RAR and one whose data alone are encrypted have plain headers, which list as
        // any other's; RAR 5 keeps an encrypted file's time in a record of its extra area.
        QTest::newRow("RAR 4, solid") << "S4.RAR"
                                      << "true" << sevenZip("S4.RAR") << sevenZipRar << QStringList{"m3:16", "m3:16"}
                                      << false;
        QTest::newRow("RAR 5, solid") << "S5.RAR"
                                      << "true" << sevenZip("S5.RAR") << sevenZipRar
                                      << QStringList{"v6:m3:512K", "v6:m3:512K"} << false;
        QTest::newRow("RAR 5, Windows times")
            << "W5.RAR"
            << "true" << sevenZip("W5.RAR") << sevenZipRar << QStringList{"v6:m0:128K", "v6:m0:128K"} << false;
        QTest::newRow("RAR 4, its data encrypted")
            << "E4.RAR"
            << "true" << sevenZip("E4.RAR") << sevenZipRar << QStringList{"m3:16", "m3:16"} << false;
        QTest::newRow("RAR 5, its data encrypted")
            << "E5.RAR"
            << "true" << sevenZip("E5.RAR") << sevenZipRar << QStringList{"v6:m3:512K AES:15:3", "v6:m3:512K AES:15:3"}
            << false;
    }

    // The tool's listing and the reader's entries are both turned into lines and compared in
    // order, so an entry missing, added or out of place fails as well as a wrong size.
    void listsAsItsToolDoes()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QFETCH(QString, list);
        QFETCH(QString, pattern);
        QFETCH(QStringList, methods);
        QFETCH(bool, utc);
        // On a machine whose local time is UTC the two are the same. Only the reader's times are
        // checked against this, not those in the tool's listing.
        const QDateTime stored = utc ? stamp().toUTC() : stamp();
        const QString when = stored.toString(QStringLiteral("MM/dd/yy HH:mm:ss"));
        // shell gives this word when the command has no result. Comparing with an empty text would
        // not do, since many make commands print nothing.
        QVERIFY2(shell(make) != QLatin1String("failed"), qPrintable(make));
        const QString listing = shell(list);
        QVERIFY2(listing != QLatin1String("failed"), qPrintable(list));

        QStringList expected;
        QStringList toolMethods; // when the tool names them
        // The multiline option makes ^ and $ match at each line; without it they would match only
        // at the ends of the whole listing.
        const QRegularExpression entry(pattern, QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch &match : entry.globalMatch(listing)) {
            // The start is -1 when the pattern has no such group, which is how the rows whose tool
            // names no method are told apart.
            if (match.capturedStart(u"method") >= 0) {
                toolMethods.append(match.captured(u"method"));
            }
            // A CAB holds its folders separated by "\\", which the reader gives as "/".
            QString name = match.captured(u"name").replace(QLatin1Char('\\'), QLatin1Char('/'));
            // With a packed size the line reads "B.BIN 3/3", without one "B.BIN 3".
            expected.append(
                QStringLiteral("%1 %2").arg(name, match.captured(u"size")) +
                (match.capturedStart(u"packed") >= 0 ? QLatin1Char('/') + match.captured(u"packed") : QString()));
        }
        // Checked before the reader runs: a pattern that no longer fits the tool's output fails
        // here, with the listing printed.
        QVERIFY2(expected.size() == methods.size(), qPrintable(listing));

        // Taken from the pattern, so that the reader's lines have the same form as the expected
        // ones.
        const bool packed = pattern.contains(QLatin1String("(?<packed>"));
        ZipDir reader;
        QCOMPARE(read(archive, reader), ZipDir::Read);
        QStringList seen;
        QStringList seenMethods;
        for (const ZipDirEntry &got : reader.entries()) {
            const QString name = got.name;
            seen.append(packed ? sizesLine(name, got.uncompressedSize, got.compressedSize)
                               : QStringLiteral("%1 %2").arg(name).arg(got.uncompressedSize));
            seenMethods.append(got.methodName);
            // All files carry the one stamp, so a single text serves for every entry.
            QCOMPARE(got.date() + QLatin1Char(' ') + got.time(), when);
        }
        QCOMPARE(seen, expected);
        // This comparison minds the case of the letters, the one with the tool's names below does
        // not.
        QCOMPARE(seenMethods, methods);
        if (!toolMethods.isEmpty()) {
            // 7-Zip spells CAB's "MSZIP" as "MSZip".
            QCOMPARE(seenMethods.join(QLatin1Char(' ')).toUpper(), toolMethods.join(QLatin1Char(' ')).toUpper());
        }
    }

    // A CAB compresses a folder of files as a whole: the folder's compressed bytes are given on
    // its first file, none on the others. Stored, they are the files' own bytes.
    void cabFolderOnItsFirstFile_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("stored") << "";
        QTest::newRow("MSZIP") << "-z";
    }

    void cabFolderOnItsFirstFile()
    {
        QFETCH(QString, options);
        // Both rows write P.CAB; removing it makes sure that the cabinet read is the one just
        // made.
        QFile::remove(m_files + QStringLiteral("/P.CAB"));
        QVERIFY(shell(QStringLiteral("gcab -c %1 P.CAB BIG.TXT READ.TXT B.BIN").arg(options)) !=
                QLatin1String("failed"));
        ZipDir reader;
        QCOMPARE(read(QStringLiteral("P.CAB"), reader), ZipDir::Read);
        // Must stay ahead of the at calls, which need three entries.
        QCOMPARE(reader.entries().size(), 3);
        qint64 total = 0;
        for (const ZipDirEntry &entry : reader.entries()) {
            total += entry.uncompressedSize;
        }
        const QList<ZipDirEntry> &entries = reader.entries();
        QCOMPARE(entries.at(1).compressedSize, 0);
        QCOMPARE(entries.at(2).compressedSize, 0);
        if (options.isEmpty()) {
            // Stored, the folder's bytes are those of BIG.TXT, READ.TXT and B.BIN together, so the
            // first entry claims more than its own size.
            QCOMPARE(entries.at(0).compressedSize, total);
        } else {
            // Deflated, the text takes a fraction of its size, and less than the cabinet.
            QVERIFY2(entries.at(0).compressedSize > 0 && entries.at(0).compressedSize < total / 2,
                     qPrintable(QString::number(entries.at(0).compressedSize)));
            QVERIFY(entries.at(0).compressedSize < QFileInfo(m_files + QStringLiteral("/P.CAB")).size());
        }
    }

    // The CRC-32 of each entry's data where the format records it, as Python's zlib reckons it of
    // the files themselves; ARC records a CRC-16 and libarchive gives LZH's none, so neither has
    // one recorded.
    void crcsAsTheFormatRecordsThem_data()
    {
        // The archives are named apart from those of listsAsItsToolDoes, since most of these tools
        // add to an archive already there.
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("recorded");
        const QString files = QStringLiteral(" READ.TXT B.BIN SUB/C.TXT");
        QTest::newRow("ZIP") << "C.ZIP"
                             << "zip -q C.ZIP" + files << true;
        // With -0 zip stores the files; the CRC is that of the unpacked data, so the same values
        // are expected as in the row above.
        QTest::newRow("ZIP, stored") << "S.ZIP"
                                     << "zip -q -0 S.ZIP" + files << true;
        QTest::newRow("ARJ") << "C.ARJ"
                             << "arj a C.ARJ" + files + " >/dev/null" << true;
        QTest::newRow("ARC") << "C.ARC"
                             << "arc a C.ARC" + files + " >/dev/null" << false;
        QTest::newRow("LZH") << "C.LZH"
                             << "lha a C.LZH" + files << false;
    }

    void crcsAsTheFormatRecordsThem()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QFETCH(bool, recorded);
        // Python reckons the expected values, so without it there is nothing to compare with.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QVERIFY2(shell(make) != QLatin1String("failed"), qPrintable(make));
        // "C.TXT 5D7F2A1B": each file by the last part of its name, as ARC records it.
        const QString crcs = shell(QStringLiteral("python3 -c 'import os, sys, zlib\n"
                                                  "for f in sys.argv[1:]:\n"
                                                  "    print(os.path.basename(f), \"%08X\" % "
                                                  "zlib.crc32(open(f, \"rb\").read()))' READ.TXT B.BIN SUB/C.TXT"));
        QStringList expected;
        for (const QString &line : crcs.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // For a format without a CRC only the name is kept: "C.TXT none".
            expected.append(recorded ? line : line.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" none"));
        }
        // Had the script failed, shell would have given a single line, and the count stops the
        // test here.
        QCOMPARE(expected.size(), 3);

        ZipDir reader;
        QCOMPARE(read(archive, reader), ZipDir::Read);
        QStringList seen;
        for (const ZipDirEntry &entry : reader.entries()) {
            // The number is padded with zeros to eight digits and put in capitals, as Python's
            // %08X writes it: 0x1A2B becomes "00001A2B". An entry without a CRC must say none, not
            // zero.
            seen.append(entry.name.section(QLatin1Char('/'), -1) + QLatin1Char(' ') +
                        (entry.crc ? QStringLiteral("%1").arg(*entry.crc, 8, 16, QLatin1Char('0')).toUpper()
                                   : QStringLiteral("none")));
        }
        // ARC keeps its entries in name order.
        seen.sort();
        // Both lists are sorted, so the order of the entries is not tested here.
        expected.sort();
        QCOMPARE(seen, expected);
    }

    // Names as stored in Unicode: RAR 4's packed UTF-16 beside its code-page name, checked against
    // 7-Zip's listing; control codes in RAR's and 7z's names shown as code page 437's glyphs, as
    // the other readers show them, never raw.
    void unicodeNames_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asSevenZip"); // whether 7-Zip lists the name so
        const QByteArray unicode = QStringLiteral("M\u00DCLLER-\u0391\u0392\u0393-\u20AC.TXT").toUtf8();
        QTest::newRow("RAR 4, a Unicode name")
            << "U4.RAR" << rar4Archive({{unicode, "x"}}, 0) << QString::fromUtf8(unicode) << true;
        QTest::newRow("RAR 5, a Unicode name")
            << "U5.RAR" << rar5Archive({{unicode, "x"}}, 0) << QString::fromUtf8(unicode) << true;
        QTest::newRow("RAR 4, a control code") << "C4.RAR"
                                               << rar4Archive({{"A\x01"
                                                                "B.TXT",
                                                                "x"}},
                                                              0)
                                               << QStringLiteral("A\u263AB.TXT") << false;
        QTest::newRow("RAR 5, a control code")
            << "C5.RAR" << rar5Archive({{"BELL\x07.TXT", "x"}}, 0) << QStringLiteral("BELL\u2022.TXT") << false;
        QTest::newRow("7z, a control code")
            << "C.7Z" << sevenZipArchive({{"TAB\x01.TXT", "x"}}) << QStringLiteral("TAB\u263A.TXT") << false;
    }

    void unicodeNames()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(bool, asSevenZip);
        write(archive, bytes);
        if (asSevenZip) {
            const QString listing = shell(QStringLiteral("7z l -slt %1 | grep '^Path = ' | tail -1").arg(archive));
            QCOMPARE(listing.trimmed(), QStringLiteral("Path = ") + name);
        }
        ZipDir reader;
        QCOMPARE(read(archive, reader), ZipDir::Read);
        QCOMPARE(reader.entries().size(), 1);
        QCOMPARE(reader.entries().first().name, name);
    }

    // Damage is told from another kind of file by the signature: an archive of the format whose
    // headers do not hold together is corrupt, a directory encrypted as a whole is named as such,
    // and entries encrypted one by one are listed like the others.
    void damagedAndEncrypted_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("entries");
        const auto cut = [](const QString &name, int keep) {
            return QStringLiteral("head -c %1 %2 > CUT.%2 && mv CUT.%2 %2").arg(keep).arg(name);
        };
        QTest::newRow("ARJ cut short") << "D.ARJ"
                                       << "arj a D.ARJ READ.TXT B.BIN >/dev/null && " + cut("D.ARJ", 120)
                                       << int(ZipDir::Corrupt) << 0;
        QTest::newRow("ARJ, a header's byte changed")
            << "E.ARJ"
            << "arj a E.ARJ READ.TXT B.BIN >/dev/null && printf X | dd of=E.ARJ bs=1 seek=100 conv=notrunc 2>/dev/null"
            << int(ZipDir::Corrupt) << 0;
        QTest::newRow("ARJ garbled entries")
            << "G.ARJ"
            << "arj a -gsecret G.ARJ READ.TXT B.BIN >/dev/null" << int(ZipDir::Read) << 2;
        QTest::newRow("ARC cut short") << "D.ARC"
                                       << "arc a D.ARC READ.TXT B.BIN >/dev/null && " + cut("D.ARC", 60)
                                       << int(ZipDir::Corrupt) << 0;
        QTest::newRow("7z cut short") << "D.7Z"
                                      << "7z a D.7Z READ.TXT B.BIN >/dev/null && " + cut("D.7Z", 100)
                                      << int(ZipDir::Corrupt) << 0;
        // The size of the end header (at 20) claimed as a few petabytes, its CRC not matching.
        QTest::newRow("7z, its signature header damaged")
            << "S.7Z"
            << "7z a S.7Z READ.TXT B.BIN >/dev/null && printf '\\377\\377' | dd of=S.7Z bs=1 seek=25 conv=notrunc "
               "2>/dev/null"
            << int(ZipDir::Corrupt) << 0;
        QTest::newRow("7z, its directory encrypted")
            << "H.7Z"
            << "7z a -psecret -mhe=on H.7Z READ.TXT B.BIN >/dev/null" << int(ZipDir::Encrypted) << 0;
        QTest::newRow("7z, its entries encrypted")
            << "P.7Z"
            << "7z a -psecret P.7Z READ.TXT B.BIN >/dev/null" << int(ZipDir::Read) << 2;
        QTest::newRow("TGZ cut short") << "D.TGZ"
                                       << "tar czf D.TGZ READ.TXT B.BIN && " + cut("D.TGZ", 60) << int(ZipDir::Corrupt)
                                       << 0;
        QTest::newRow("RAR cut short") << "R4.RAR" << cut("R4.RAR", 40) << int(ZipDir::Corrupt) << 0;
        QTest::newRow("RAR 5 cut short") << "R5.RAR" << cut("R5.RAR", 60) << int(ZipDir::Corrupt) << 0;
        QTest::newRow("RAR 4, its headers encrypted") << "H4.RAR"
                                                      << "true" << int(ZipDir::Encrypted) << 0;
        QTest::newRow("RAR 5, its headers encrypted") << "H5.RAR"
                                                      << "true" << int(ZipDir::Encrypted) << 0;
        // The first file's folder index (at 0x34) naming a folder the cabinet does not hold.
        QTest::newRow("CAB, a file in a folder not there")
            << "F.CAB"
            << "gcab -c -z F.CAB READ.TXT B.BIN && printf '\\007' | dd of=F.CAB bs=1 seek=52 conv=notrunc 2>/dev/null"
            << int(ZipDir::Corrupt) << 0;
        for (const char *name : {"X.LZH", "X.ARJ", "X.ARC", "X.CAB", "X.7Z", "X.RAR", "X.TAR", "X.TGZ"}) {
            QTest::addRow("not an archive: %s", name)
                << name << QStringLiteral("printf 'a plain text file, not an archive of any kind' > %1").arg(name)
                << int(ZipDir::NotAZipFile) << 0;
        }
    }

    // A symbolic link's size as its format gives it, as 7-Zip lists it: 7z and RAR store the link's
    // target as its data; an LZH header gives an original size of its own (0 where LHa for UNIX
    // writes it).
    void linksSizedAsTheFormatGives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("bytes"); // none when the archive is made by 7-Zip
        Rar4File link{"LINK", "B.BIN"};
        link.host = 3;
        link.attributes = 0120777;
        QTest::newRow("7z") << "L.7Z" << QByteArray();
        QTest::newRow("RAR 4, from Unix") << "L.RAR" << rar4ArchiveOf({rar4FileBlock(link)});
        QTest::newRow("LZH, no size given") << "L0.LZH" << lzhLink(0);
        QTest::newRow("LZH, the target's length given") << "L5.LZH" << lzhLink(5);
    }

    void linksSizedAsTheFormatGives()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, bytes);
        if (bytes.isEmpty()) {
            QVERIFY(shell(QStringLiteral("ln -sf B.BIN LINK && 7z a -snl %1 LINK B.BIN >/dev/null && rm LINK")
                              .arg(archive)) != QLatin1String("failed"));
        } else {
            write(archive, bytes);
        }
        const QString listing = shell(QStringLiteral("7z l -slt %1 | sed '1,/^----------$/d'").arg(archive));
        const QRegularExpressionMatch listed =
            QRegularExpression(QStringLiteral(R"(^Path = LINK(?:\|\S*)?\n(?:.*\n)*?Size = (\d+))"),
                               QRegularExpression::MultilineOption)
                .match(listing);
        QVERIFY2(listed.hasMatch(), qPrintable(listing));
        ZipDir reader;
        QCOMPARE(read(archive, reader), ZipDir::Read);
        const auto entry = std::find_if(reader.entries().cbegin(), reader.entries().cend(),
                                        [](const ZipDirEntry &entry) { return entry.name == QLatin1String("LINK"); });
        QVERIFY(entry != reader.entries().cend());
        QCOMPARE(entry->uncompressedSize, listed.captured(1).toLongLong());
    }

    // A pax global header's time holds for every entry after it that gives none of its own, as
    // GNU tar and Python's tarfile read it (libarchive passes the header over).
    void paxGlobalTimeAsTarfileReadsIt_data()
    {
        QTest::addColumn<QString>("make");
        QTest::newRow("GNU tar, of a file dated 1970 and another")
            << "touch -d @0 EPOCH.TXT && tar --format=pax --pax-option=mtime=889279628 -cf G.TAR EPOCH.TXT B.BIN";
        QTest::newRow("Python's tarfile, an entry without its own time and one with")
            << "python3 -c 'import io, tarfile\n"
               "with tarfile.open(\"G.TAR\", \"w\", format=tarfile.PAX_FORMAT, pax_headers={\"mtime\": "
               "\"889279628.5\"}) "
               "as t:\n"
               "    for name, own in ((\"EPOCH.TXT\", {}), (\"OWN.TXT\", {\"mtime\": \"946684800\"})):\n"
               "        i = tarfile.TarInfo(name); i.size = 2; i.mtime = 0; i.pax_headers = own\n"
               "        t.addfile(i, io.BytesIO(b\"hi\"))'";
    }

    void paxGlobalTimeAsTarfileReadsIt()
    {
        QFETCH(QString, make);
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QFile::remove(m_files + QStringLiteral("/G.TAR"));
        QVERIFY2(shell(make) != QLatin1String("failed"), qPrintable(make));
        const QString listing = shell(QStringLiteral("python3 -c 'import tarfile, time\n"
                                                     "for m in tarfile.open(\"G.TAR\"):\n"
                                                     "    print(m.name, time.strftime(\"%m/%d/%y %H:%M:%S\", "
                                                     "time.localtime(m.mtime)))'"));
        const QStringList expected = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(expected.size(), 2);
        ZipDir reader;
        QCOMPARE(read(QStringLiteral("G.TAR"), reader), ZipDir::Read);
        QStringList seen;
        for (const ZipDirEntry &entry : reader.entries()) {
            seen.append(entry.name + QLatin1Char(' ') + entry.date() + QLatin1Char(' ') + entry.time());
        }
        QCOMPARE(seen, expected);
    }

    // The result travels through the table as an int, so both sides are compared as one. Where it
    // is not Read, the rows expect no entries: a failed read must not leave those it had found
    // before the damage.
    void damagedAndEncrypted()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QFETCH(int, result);
        QFETCH(int, entries);
        QVERIFY2(shell(make) != QLatin1String("failed"), qPrintable(make));
        ZipDir reader;
        QCOMPARE(int(read(archive, reader)), result);
        QCOMPARE(reader.entries().size(), entries);
    }
};

QTEST_GUILESS_MAIN(TestArchiveReaders)
#include "tst_archivereaders.moc"
