#include "archives/zipdir.h"
#include "media/foldermedium.h"
#include "support/fuzzseeds.h"
#include "support/scripteddrives.h"
#include "support/zipfixture.h"

#include <QBuffer>
#include <QProcess>
#include <QProcessEnvironment>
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
    // Copies the whole file into a buffer whose reads fail. The device opens and reports the
    // file's full size, so a reader gets past finding and opening the archive and meets the
    // failure only at its first read.
    std::unique_ptr<QIODevice> open(const QString &path) override
    {
        class Device final : public QBuffer
        {
        public:
            // QBuffer ignores setData while it is open, so the bytes go in here, before open() is
            // called on the device.
            explicit Device(QByteArray bytes) { setData(std::move(bytes)); }

        protected:
            // QIODevice takes -1 as a read error, not as the end of the data; returning 0 would
            // look like a short file instead.
            qint64 readData(char *, qint64) override { return -1; }
        };
        auto device = std::make_unique<Device>(m_folder.open(path)->readAll());
        device->open(QIODevice::ReadOnly);
        return device;
    }

private:
    FolderMedium m_folder;
};

// The second entry claims method 8 (deflate) although its bytes are no deflate stream. That does
// no harm as long as only the directory is read. The result code tests count on exactly two
// entries here.
QByteArray twoEntries()
{
    return craftZip({{"DOCS/README.TXT", "hello", 0}, {"B.TXT", "bb", 8}});
}

// The archive with its bytes at offset changed to value.
QByteArray damaged(const QByteArray &archive, const char *signature, int offset, char value)
{
    // The copy detaches on the first write, so the caller's archive stays as it was and calls can
    // be nested to change several bytes.
    QByteArray bytes = archive;
    // Counts from the last occurrence of the signature: for a central header that is the last
    // entry's, not the first's. The signature must occur in the archive, as lastIndexOf gives -1
    // otherwise and the wrong byte would change.
    bytes[bytes.lastIndexOf(signature) + offset] = value;
    return bytes;
}

// A program's start, as a self-extractor's stub is, holding the signatures its own reader looks
// for among its code.
QByteArray selfExtractorStub()
{
    // The length is given because the bytes hold NULs, at the first of which a plain C string
    // would end.
    QByteArray stub("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16);
    stub += "This program cannot be run in DOS mode.\r\n$";
    // Signatures of an end record, a central header and a local header, in that order. A reader
    // that searched from the front of the file would stop at these instead of at the archive's own
    // records.
    stub += QByteArray("PK\x05\x06PK\x01\x02PK\x03\x04", 12);
    // Pads to 1024 bytes, so an archive put after the stub starts at 0x400, and its offsets are
    // off by that much when they are counted from the archive's own start.
    return stub.leftJustified(0x400, '\0');
}

// "name|compressed|uncompressed|method" for each entry.
QStringList listing(const QList<ZipDirEntry> &entries)
{
    QStringList lines;
    for (const ZipDirEntry &entry : entries) {
        lines.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(entry.name)
                         .arg(entry.compressedSize)
                         .arg(entry.uncompressedSize)
                         .arg(entry.method));
    }
    return lines;
}

// Python's zipfile listing of the archive in the same form; nothing when there is no python3.
std::optional<QStringList> pythonListing(const QString &path)
{
    // An absent python3 gives nullopt, which callers take as nothing to compare with. A python3
    // that fails gives a list instead, so that the comparison fails.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes Python print names in UTF-8 whatever the locale, to match the fromUtf8 below; names
    // outside ASCII could otherwise stop the script or come out changed.
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(environment);
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, zipfile\n"
                                  "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                  "    print(f'{i.filename}|{i.compress_size}|{i.file_size}|{i.compress_type}')\n"),
                   path});
    // False also when the process could not start or runs past 60 seconds. The single line
    // returned matches no listing, so the test fails visibly, with Python's own message in the
    // log.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return QStringList{QStringLiteral("python3 failed")};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs each slot ending in _data first and then the slot of the same name once per row.
// The columns are matched by name and type, so a column and its QFETCH must change together.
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
        // MS-DOS keeps seconds halved in five bits, so times have even seconds only and 58 is the
        // last of a minute.
        QTest::newRow("last second of a day") << int(dosDate(2005, 12, 31)) << int(dosTime(23, 59, 58)) << "12/31/05"
                                              << "23:59:58";
        QTest::newRow("midnight, 2000") << int(dosDate(2000, 1, 1)) << 0 << "01/01/00"
                                        << "00:00:00";
        // Fields that are no day read as a FAT file's do: 1 January 1980, at midnight when the
        // time is out of range too.
        QTest::newRow("all zero") << 0 << 0 << "01/01/80"
                                  << "00:00:00";
        // These values fill every bit of both fields: year 1980 + 127, month 15, day 31, and hour
        // 31, minute 63, second 2 * 31. Date and time each fall back on their own, as the next row
        // shows with a bad day beside a good time.
        QTest::newRow("out of range") << int(dosDate(2107, 15, 31)) << int(dosTime(31, 63, 62)) << "01/01/80"
                                      << "00:00:00";
        QTest::newRow("day 0, a time kept") << int(dosDate(1998, 3, 0)) << int(dosTime(14, 7, 8)) << "01/01/80"
                                            << "14:07:08";
        // Seven bits of year reach 1980 + 127 = 2107, shown by its last two digits as 07.
        QTest::newRow("last day DOS holds") << int(dosDate(2107, 12, 31)) << int(dosTime(23, 59, 58)) << "12/31/07"
                                            << "23:59:58";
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
        // The first entry holds 10 bytes but claims 4096 unpacked, and those bytes are no deflate
        // stream. The expected 10 and 4096 can therefore come only from the headers, not from
        // unpacking. The folder's date and time of zero must read as 1 January 1980.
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
        QCOMPARE(entries[1].date(), QStringLiteral("01/01/80"));
        QCOMPARE(entries[2].method, 3);
        QCOMPARE(entries[2].time(), QStringLiteral("01:02:04"));

        reader.reset();
        QVERIFY(reader.entries().isEmpty());
        // An archive without entries is still a sound one: the result is Read with an empty list,
        // unlike the file of no bytes in the result code rows, which is no ZIP file.
        writeMediumFile(root + QStringLiteral("/EMPTY.ZIP"), craftZip({}));
        QCOMPARE(reader.read(medium, QStringLiteral("EMPTY.ZIP")), ZipDir::Read);
        QVERIFY(reader.entries().isEmpty());
    }

    void read_agreesWithZipinfo_data()
    {
        QTest::addColumn<QStringList>("zipOptions");
        QTest::newRow("plain") << QStringList();
        // -fz makes zip write ZIP64 records even for small files, so they are tested without an
        // archive of 4 GB.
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
        // 3000 equal bytes shrink when deflated and the single byte of A.TXT does not, so the
        // archive holds both method 8 and method 0. The name with blanks tests how zipinfo's
        // columns are put together again below.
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
        // Split at blanks, the fields are: 1 the version, 3 the unpacked size, 5 the packed size,
        // 6 the method, 7 the time, 8 onwards the name. Asking for nine fields and "3.0" drops
        // zipinfo's heading and totals. A name is joined again with single blanks, so a test name
        // must not have two in a row.
        for (const QByteArray &line : lister.readAllStandardOutput().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() < 9 || fields.at(1) != QLatin1String("3.0")) {
                continue;
            }
            const QString stamp = fields.at(7);
            const QString method =
                fields.at(6).startsWith(QLatin1String("def")) ? QStringLiteral("8") : QStringLiteral("0");
            // From "20050307.140708" the pieces are 03, 07 and 05, giving 03/07/05, then 14, 07
            // and 08, giving 14:07:08.
            expected.append(
                QStringList{fields.mid(8).join(QLatin1Char(' ')), fields.at(3), fields.at(5), method,
                            stamp.mid(4, 2) + QLatin1Char('/') + stamp.mid(6, 2) + QLatin1Char('/') + stamp.mid(2, 2),
                            stamp.mid(9, 2) + QLatin1Char(':') + stamp.mid(11, 2) + QLatin1Char(':') + stamp.mid(13, 2)}
                    .join(QLatin1Char('|')));
        }
        // Counted before the comparison, so that a change in zipinfo's output that the filter
        // above drops shows up here.
        QCOMPARE(expected.size(), 4); // DOCS/ counts as an entry too

        FolderMedium medium(tree.path());
        ZipDir reader;
        QCOMPARE(reader.read(medium, QStringLiteral("OUT.ZIP")), ZipDir::Read);
        // The unpacked size comes before the packed one, in zipinfo's order; listing() has them
        // the other way round, so the two forms cannot be mixed.
        QStringList read;
        for (const ZipDirEntry &entry : reader.entries()) {
            read.append(QStringList{entry.name, QString::number(entry.uncompressedSize),
                                    QString::number(entry.compressedSize), QString::number(entry.method), entry.date(),
                                    entry.time()}
                            .join(QLatin1Char('|')));
        }
        QCOMPARE(read, expected);
    }

    // Archives other readers list, and damage none can hold; the listing is checked against
    // Python's zipfile where it reads the archive as written, and was read by hand with Info-ZIP's
    // zipinfo where it does not.
    void read_asOtherReadersRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("spannedPart");
        QTest::addColumn<bool>("pythonAgrees");
        // Shared by the rows whose bytes around the archive vary but whose listing must not:
        // whatever stands in front, the same two lines are expected.
        const QList<CraftedEntry> two = {{"DOCS/README.TXT", "hello", 0}, {"B.TXT", "bb", 8}};
        const QStringList twoListed = {"DOCS/README.TXT|5|5|0", "B.TXT|2|2|8"};
        // The offsets in this archive do not count the 34 bytes of script in front. A reader has
        // to find that shift itself, from where the end record really stands against where the
        // directory's offset and size put it.
        QTest::newRow("a script before the archive")
            << craftZip(two, {"#!/bin/sh\necho 'unpacking'\nexit 0\n"}) << int(ZipDir::Read) << twoListed << 0 << true;
        QTest::newRow("self-extractor, offsets from the archive")
            << craftZip(two, {selfExtractorStub()}) << int(ZipDir::Read) << twoListed << 0 << true;
        QTest::newRow("self-extractor, offsets from the file")
            << craftZip(two, {selfExtractorStub(), true}) << int(ZipDir::Read) << twoListed << 0 << true;
        // The last name ends where a ZIP64 locator would stand; neither other reader lists it.
        QTest::newRow("ZIP64 locator signature in a name")
            << craftZip({{"A.TXT", "a", 0},
                         {"DATA/PK\x06\x07"
                          "0123456789ABCDEF",
                          "b", 0}})
            << int(ZipDir::Read)
            << QStringList{"A.TXT|1|1|0", QString::fromUtf8("DATA/PK\u2660\u20220123456789ABCDEF|1|1|0")} << 0 << false;
        QTest::newRow("ZIP64 end record and locator signatures in a name")
            << craftZip({{"A.TXT", "a", 0},
                         {"PK\x06\x06" + QByteArray(52, 'x') +
                              "PK\x06\x07"
                              "0123456789ABCDEF",
                          "b", 0}})
            << int(ZipDir::Read)
            << QStringList{"A.TXT|1|1|0", QString::fromUtf8("PK\u2660\u2660") + QString(52, QLatin1Char('x')) +
                                              QString::fromUtf8("PK\u2660\u20220123456789ABCDEF|1|1|0")}
            << 0 << false;
        // No archive holds more compressed bytes than lie before its directory; a large
        // uncompressed size is what a bomb claims, and is recorded.
        QTest::newRow("an entry of 2^64-1 bytes")
            << craftZip({{"HUGE.BIN", "x", 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), ~quint64(0), {}, 0, ~quint64(0)}})
            << int(ZipDir::Corrupt) << QStringList() << 0 << false;
        QTest::newRow("compressed size past the directory")
            << craftZip({{"BIG.BIN", "x", 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), 1, {}, 0, 0xFFFFFFF0}})
            << int(ZipDir::Corrupt) << QStringList() << 0 << false;
        QTest::newRow("a terabyte claimed, as a bomb does")
            << craftZip({{"BOMB.BIN", "x", 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), quint64(1) << 40}})
            << int(ZipDir::Read) << QStringList{"BOMB.BIN|1|1099511627776|8"} << 0 << true;
        QTest::newRow("AES encrypted, method 99 with its field")
            << craftZip(
                   {{"SECRET.TXT", QByteArray(40, 'e'), 99, dosDate(1998, 3, 7), dosTime(14, 7, 8), 30, aesField(), 1}})
            << int(ZipDir::Read) << QStringList{"SECRET.TXT|40|30|99"} << 0 << true;
        QTest::newRow("method 99 without its field, and a method none knows")
            << craftZip({{"NOAES.TXT", "ee", 99, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, {}, 1},
                         {"ODD.BIN", "odd", 77},
                         {"PLAIN.TXT", "p", 0}})
            << int(ZipDir::Read) << QStringList{"NOAES.TXT|2|2|99", "ODD.BIN|3|3|77", "PLAIN.TXT|1|1|0"} << 0 << true;
        // Python reads no Unicode path field: zipinfo shows the name of the field.
        const auto withUnicodePath = [](const QByteArray &writtenFor, const QByteArray &utf8Name) {
            // The entry's own name is fixed; only the field varies. Such a field carries a
            // checksum of the name it was written for. When that does not fit the header's name,
            // as with OLD.TXT, the field is out of date and the header's name is listed.
            return craftZip({{"A\\U.TXT",
                              "u",
                              0,
                              dosDate(1998, 3, 7),
                              dosTime(14, 7, 8),
                              {},
                              unicodePathField(writtenFor, utf8Name)}});
        };
        QTest::newRow("Unicode path with backslashes")
            << withUnicodePath("A\\U.TXT", "\xc3\xa4\\\xc3\xbc.txt") << int(ZipDir::Read)
            << QStringList{QString::fromUtf8("\u00e4\\\u00fc.txt|1|1|0")} << 0 << false;
        QTest::newRow("Unicode path written for another name")
            << withUnicodePath("OLD.TXT", "\xc3\xa4.txt") << int(ZipDir::Read) << QStringList{"A\\U.TXT|1|1|0"} << 0
            << true;
        // Python ends the name at the NUL.
        QTest::newRow("NUL in a name") << craftZip({{QByteArray("A\0B.TXT", 7), "n", 0}}) << int(ZipDir::Read)
                                       << QStringList{QString::fromUtf8("A\u2400B.TXT|1|1|0")} << 0 << false;
        // Only the last part holds the directory, so it lists both entries and reports part 2. The
        // first part can only be recognised as a piece of a set: SpannedPart, number 1 and no
        // entries. Archives in one piece report 0.
        const QList<QByteArray> spanned = craftSpannedZip(two);
        QTest::newRow("spanned: the last diskette") << spanned.at(1) << int(ZipDir::Read) << twoListed << 2 << true;
        QTest::newRow("spanned: the first diskette")
            << spanned.at(0) << int(ZipDir::SpannedPart) << QStringList() << 1 << false;
    }

    void read_asOtherReadersRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QStringList, expected);
        QFETCH(int, spannedPart);
        QFETCH(bool, pythonAgrees);
        const QString root = m_dir.filePath(testCaseName());
        writeMediumFile(root + QStringLiteral("/ARC.ZIP"), bytes);
        FolderMedium medium(root);
        ZipDir reader;
        QCOMPARE(int(reader.read(medium, QStringLiteral("ARC.ZIP"))), result);
        QCOMPARE(listing(reader.entries()), expected);
        QCOMPARE(reader.spannedPart(), spannedPart);
        // Without python3 this check drops out quietly, and the row's own expected lines, compared
        // above, still hold the reader to account.
        if (pythonAgrees) {
            if (const std::optional<QStringList> python = pythonListing(root + QStringLiteral("/ARC.ZIP"))) {
                QCOMPARE(listing(reader.entries()), *python);
            }
        }
    }

    // The CRC field as the central directory holds it, 0 for empty data too; WinZip's AES of
    // version 2 writes 0 there in place of the CRC and says so in its field: then there is none.
    void read_crcAsTheDirectoryHoldsIt()
    {
        // Version 1 in two bytes, the letters AE, the key strength and the real method, 8, in two
        // bytes. The literal is split because A and E are hex digits and would otherwise be taken
        // into the escape before them.
        const QByteArray aes1 = extraField(0x9901, QByteArray("\x01\x00"
                                                              "AE"
                                                              "\x03\x08\x00",
                                                              7));
        const QString root = m_dir.filePath(testCaseName());
        writeMediumFile(
            root + QStringLiteral("/ARC.ZIP"),
            craftZip({{"PLAIN.TXT", "p", 0, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, {}, 0, {}, 0x1A2B3C4D},
                      {"EMPTY.TXT", {}, 0},
                      {"AE1.TXT", "e", 99, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, aes1, 1, {}, 0xFEDCBA98},
                      {"AE2.TXT", "e", 99, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, aesField(), 1, {}, 0}}));
        FolderMedium medium(root);
        ZipDir reader;
        QCOMPARE(reader.read(medium, QStringLiteral("ARC.ZIP")), ZipDir::Read);
        QList<std::optional<quint32>> crcs;
        for (const ZipDirEntry &entry : reader.entries()) {
            crcs.append(entry.crc);
        }
        // A CRC of 0 and no CRC are different results: EMPTY.TXT must give 0 and AE2.TXT nullopt,
        // though both headers hold 0. The outer parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        QCOMPARE(crcs, (QList<std::optional<quint32>>{0x1A2B3C4D, 0, 0xFEDCBA98, std::nullopt}));
    }

    // As Python writes 65,535 entries: the count fills the end record's field, with no ZIP64
    // records after it.
    void read_65535EntriesWithoutZip64()
    {
        // 65,535 is 0xFFFF, the same value that otherwise sends a reader to the ZIP64 records for
        // the real count. The reader has to notice that no such records exist and take the number
        // as it stands. The names run from E00000 to E65534.
        QList<CraftedEntry> entries;
        for (int i = 0; i < 0xFFFF; ++i) {
            entries.append({"E" + QByteArray::number(i).rightJustified(5, '0'), {}, 0});
        }
        const QString root = m_dir.filePath(testCaseName());
        const QByteArray bytes = craftZip(entries);
        // Makes sure the built archive has no ZIP64 locator; with one, the test would pass without
        // touching the case it is for.
        QVERIFY(!bytes.contains("PK\x06\x07"));
        writeMediumFile(root + QStringLiteral("/MANY.ZIP"), bytes);
        FolderMedium medium(root);
        ZipDir reader;
        QCOMPARE(reader.read(medium, QStringLiteral("MANY.ZIP")), ZipDir::Read);
        QCOMPARE(reader.entries().size(), 65535);
        QCOMPARE(reader.entries().constLast().name, QStringLiteral("E65534"));
        if (const std::optional<QStringList> python = pythonListing(root + QStringLiteral("/MANY.ZIP"))) {
            QCOMPARE(listing(reader.entries()), *python);
        }
    }

    void read_resultCodes_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // written as ARC.ZIP
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        const QByteArray good = twoEntries();
        // Runs from the first central header to the end of the file, so it includes the end
        // record, which the last row cuts out of it.
        const QByteArray directory = good.mid(good.indexOf("PK\x01\x02"));
        QTest::newRow("sound") << good << "ARC.ZIP" << int(ZipDir::Read);
        QTest::newRow("no such file") << good << "OTHER.ZIP" << int(ZipDir::FileNotFound);
        QTest::newRow("no such folder") << good << "GONE/ARC.ZIP" << int(ZipDir::FileNotFound);
        QTest::newRow("a folder, not a file") << good << "SUB" << int(ZipDir::FileNotFound);
        QTest::newRow("text") << QByteArray("plain text, long enough to hold an end record if it were one") << "ARC.ZIP"
                              << int(ZipDir::NotAZipFile);
        QTest::newRow("no bytes at all") << QByteArray() << "ARC.ZIP" << int(ZipDir::NotAZipFile);
        // Leaves 17 of the end record's 22 bytes: its signature is still there, but the record is
        // not whole and must not count as one.
        QTest::newRow("end record cut off") << good.left(good.size() - 5) << "ARC.ZIP" << int(ZipDir::NotAZipFile);
        QTest::newRow("directory outside the file")
            << damaged(good, "PK\x05\x06", 16, char(0x7f)) << "ARC.ZIP" << int(ZipDir::Corrupt);
        // Offsets 8 and 10 are the entry counts for this disk and for the whole archive. Both
        // become 5, so they agree with each other and only the two headers present contradict
        // them.
        QTest::newRow("more entries than headers")
            << damaged(damaged(good, "PK\x05\x06", 8, 5), "PK\x05\x06", 10, 5) << "ARC.ZIP" << int(ZipDir::Corrupt);
        // Spoils the second header only. The first still reads well, yet the test expects no
        // entries at all, so a reader must drop what it gathered before the damage.
        QTest::newRow("header signature broken")
            << damaged(good, "PK\x01\x02", 2, 'X') << "ARC.ZIP" << int(ZipDir::Corrupt);
        // Raises the last entry's name length from 5 to 0x70 = 112 bytes, far more than is left
        // before the end record.
        QTest::newRow("name longer than the directory")
            << damaged(good, "PK\x01\x02", 28, char(0x70)) << "ARC.ZIP" << int(ZipDir::Corrupt);
        // Joins the local part straight to the end record, whose count, size and offset still
        // describe the directory that was cut out.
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
        // Gives the row "a folder, not a file" something to find: the path exists but cannot be
        // opened as an archive.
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
        // The folder still lists its files, so only the reading fails. That difference makes this
        // Unreadable, and not DriveNotReady as below.
        QCOMPARE(reader.read(failing, QStringLiteral("ARC.ZIP")), ZipDir::Unreadable);
        QVERIFY(!reader.failure().isEmpty());
        QVERIFY(reader.entries().isEmpty());
        {
            QTemporaryDir gone;
            writeMediumFile(gone.filePath(QStringLiteral("ARC.ZIP")), twoEntries());
            FailingReads taken(gone.path());
            // The folder goes before the read, so the medium can no longer list anything. The same
            // reader is used again, which also checks that the failure text of the read before
            // does not linger.
            QVERIFY(gone.remove());
            QCOMPARE(reader.read(taken, QStringLiteral("ARC.ZIP")), ZipDir::DriveNotReady);
            QVERIFY(reader.failure().isEmpty());
        }

        ScriptedDrives drives;
        // No drive has been inserted yet, so A: has no disk to answer.
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("A:\\"), QStringLiteral("ARC.ZIP")),
                 ZipDir::DriveNotReady);
        // Number 2 is B:, the drive read next.
        drives.insert(2, root.path());
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("B:\\"), QStringLiteral("ARC.ZIP")), ZipDir::Read);
        QCOMPARE(reader.entries().size(), 2);
        // Follows a good read on purpose: a failed one must also clear the two entries left from
        // B:, or a caller would show the old archive's listing.
        QCOMPARE(reader.setArchiveFileName(drives, QStringLiteral("C:\\"), QStringLiteral("ARC.ZIP")),
                 ZipDir::FileNotFound);
        QVERIFY(reader.entries().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestZipDir)
#include "tst_zipdir.moc"
