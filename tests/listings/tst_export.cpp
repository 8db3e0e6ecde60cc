/*
 * Exports listings from a catalog as CSV and HTML and reads them back with independent readers, so
 * that quoting and escaping are tested by their effect. One catalog is filled in initTestCase, and
 * each expected row is written down beside the record it belongs to; the tests then build a
 * request with requestOf, run it through exported and compare the result with those rows. Tests
 * that need other data create a catalog of their own, which leaves the shared one unchanged after
 * its setup. A CSV record has 26 columns: 7 of the disk, 8 of its dump and 11 of the file or
 * entry, with three sums after them on request.
 */
#include "catalog/catalog.h"
#include "catalog/disks.h"
#include "catalog/filesums.h"
#include "listings/export.h"
#include "support/catalogfixtures.h"
#include "support/csvreader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Lets addColumn and QFETCH carry an ExportRequest through the test data.
Q_DECLARE_METATYPE(ExportRequest)

namespace {

// Holds the five characters that HTML has to escape: <, >, &, and both kinds of quote.
const QString scriptNote = QStringLiteral("<script>&\"'");
// The comma forces the CSV field into quotes and the quotes inside must be doubled: "Box, ""1""".
const QString boxName = QStringLiteral("Box, \"1\"");
// A line break inside a field: a reader that split the CSV at line ends would see one record too
// many.
const QString boxNote = QStringLiteral("first line\nsecond, with \"quotes\"");
const QString unicodeName = QStringLiteral("Ünïcode ½");

// A request of the scope and format, of the disk or archive id.
ExportRequest requestOf(ExportScope scope, ExportFormat format, qint64 id = 0)
{
    // The id goes into one field: archiveFileId for the entries of an archive, diskId for the
    // other scopes. Requests for the catalog or for search hits leave it at 0 here.
    ExportRequest request;
    request.scope = scope;
    request.format = format;
    (scope == ExportScope::ArchiveEntries ? request.archiveFileId : request.diskId) = id;
    return request;
}

// Returns what was written, even if the export failed. The outcome is handed back when the caller
// passes a pointer for it, and callers that pass none rely on the content alone.
QByteArray exported(const Catalog &catalog, const ExportRequest &request, ExportOutcome *outcome = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ExportOutcome result = exportListing(catalog, request, buffer);
    if (outcome) {
        *outcome = result;
    }
    return buffer.data();
}

// A row of the CSV: the disk's five fields, then the row's ten.
// A line of a disk that is no dump (its dump's fields empty) and a row with no bad sectors.
QStringList line(const QStringList &disk, const QStringList &row)
{
    // 7 fields of the disk, 8 empty ones for the dump, 10 of the row and an empty count of bad
    // sectors make the 26 columns.
    return disk + QStringList(8, QString()) + row + QStringList{QString()};
}

// The texts of an HTML page read back by an XML reader: each disk's heading and its table's rows.
struct HtmlPage
{
    // Runs parallel to tables: the same index means the same disk, since a disk without files
    // still gets a table body.
    QStringList headings;
    // Holds an entry just for disks with a note, so its index does not match that of headings.
    QStringList notes; // the paragraphs of class "notes"
    // Tables, then rows, then cells.
    QList<QList<QStringList>> tables;
    // Empty when the page is well-formed XML.
    QString error;
};

// Walks the page once, token by token. An XML reader is stricter than a browser: an unclosed tag
// or an unescaped "&" ends up in the page's error instead of being quietly repaired.
HtmlPage readHtml(const QByteArray &html)
{
    HtmlPage page;
    QXmlStreamReader reader(html);
    // Set between the tags of a tbody, so that rows and cells outside it, such as column titles,
    // are not taken for data.
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Has to come before the test for start elements, which skips all other tokens.
        if (reader.isEndElement() && reader.name() == u"tbody") {
            inBody = false;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        const QStringView name = reader.name();
        if (name == u"h2") {
            // readElementText reads up to the matching end tag and raises an error on a child
            // element, so a text whose "<" was left unescaped would not pass unnoticed.
            page.headings.append(reader.readElementText());
        } else if (name == u"p" && reader.attributes().value(QStringLiteral("class")) == u"notes") {
            page.notes.append(reader.readElementText());
        } else if (name == u"tbody") {
            // The table is appended before its rows and a row before its cells, because the
            // branches below add to the last one and need it to exist.
            page.tables.append(QList<QStringList>());
            inBody = true;
        } else if (name == u"tr" && inBody) {
            page.tables.last().append(QStringList());
        } else if (name == u"td" && inBody) {
            page.tables.last().last().append(reader.readElementText());
        }
    }
    if (reader.hasError()) {
        page.error = reader.errorString();
    }
    return page;
}

} // namespace

class TestExport final : public QObject
{
    Q_OBJECT

private:
    // Declared before the catalog and so destroyed after it: the database is closed by the time
    // its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Catalog> m_catalog;
    // Ids given out while the catalog is filled, used later to build the requests.
    qint64 m_box = 0;
    qint64 m_unicode = 0;
    qint64 m_archive = 0;
    qint64 m_readMe = 0;
    qint64 m_boxFile = 0;
    qint64 m_entry = 0;
    // The names ending in Disk hold the 7 expected fields of a disk, those ending in Row the 10 of
    // a file or entry. line() joins one of each into a full record.
    QStringList m_boxDisk;
    QStringList m_unicodeDisk;
    QStringList m_readMeRow;
    QStringList m_gamesRow;
    QStringList m_zipRow;
    QStringList m_entryRow;
    QStringList m_newEntryRow;
    QStringList m_boxRow;

private Q_SLOTS:
    // "Box" has a note that needs quoting and one file; "Empty" has none; the Unicode disk holds a
    // note to escape, a note with a line break and a comma, and an archive with two entries, one of
    // the 2000s; "big" holds 300 files, more than a page of the export's reads.
    void initTestCase()
    {
        // Runs once before the tests, which share this catalog and read from it without changing
        // it.
        m_catalog = Catalog::create(m_dir.filePath(QStringLiteral("voldex.mdb")));
        Catalog &catalog = *m_catalog;
        const QDateTime stamp(QDate(1998, 3, 3), QTime(14, 7, 9));
        m_box = catalog.addDisk({0, boxName, QStringLiteral("3½\" HD"), QStringLiteral("1.44 MB"), 12, boxNote, false,
                                 QStringLiteral("BOX<1>"), QStringLiteral("5E6F-7A8B")});
        // Title, format, capacity, space available, volume label, volume serial and notes, in the
        // order of the columns. The space is a number in the record and text in the export, 12
        // becoming "12 Kb".
        m_boxDisk = {boxName,
                     QStringLiteral("3½\" HD"),
                     QStringLiteral("1.44 MB"),
                     QStringLiteral("12 Kb"),
                     QStringLiteral("BOX<1>"),
                     QStringLiteral("5E6F-7A8B"),
                     boxNote};
        catalog.addDisk({0, QStringLiteral("Empty"), {}, {}, 0, {}});
        m_unicode = catalog.addDisk({0, unicodeName, {}, {}, 1000, {}});
        // Empty fields stay empty, while 1000 gets its thousands separator: "1,000 Kb".
        m_unicodeDisk = {unicodeName, QString(), QString(), QStringLiteral("1,000 Kb"),
                         QString(),   QString(), QString()};
        m_boxFile = catalog.addFile({0, m_box, QStringLiteral("X"), QStringLiteral("A:\\"), 1234567, stamp, true, false,
                                     QStringLiteral("say \"hi\"")});
        // The first field is the archive, which is empty for a file. Date, time and size appear
        // twice: as shown to people ("2:07 PM", "1,234,567") and in a plain form for programs,
        // where the time stamp also keeps the seconds.
        m_boxRow = {{},
                    QStringLiteral("A:\\X"),
                    QStringLiteral("03-Mar-98"),
                    QStringLiteral("2:07 PM"),
                    QStringLiteral("1,234,567"),
                    QStringLiteral("1234567"),
                    QStringLiteral("1998-03-03T14:07:09"),
                    {},
                    {},
                    QStringLiteral("say \"hi\"")};
        m_readMe = catalog.addFile({0, m_unicode, QStringLiteral("READ ME.TXT"), QStringLiteral("A:\\"), 2048, stamp,
                                    true, false, scriptNote});
        m_readMeRow = {{},
                       QStringLiteral("A:\\READ ME.TXT"),
                       QStringLiteral("03-Mar-98"),
                       QStringLiteral("2:07 PM"),
                       QStringLiteral("2,048"),
                       QStringLiteral("2048"),
                       QStringLiteral("1998-03-03T14:07:09"),
                       {},
                       {},
                       scriptNote};
        // Without a date: the file's date, time and time stamp must all come out empty, not as
        // some default day.
        catalog.addFile({0,
                         m_unicode,
                         QStringLiteral("ÄRGER½.EXE"),
                         QStringLiteral("A:\\GAMES\\"),
                         5,
                         {},
                         true,
                         false,
                         QStringLiteral("line 1\r\nline 2, ü")});
        // The CSV has to keep the CR LF in the note exactly.
        m_gamesRow = {
            {}, QStringLiteral("A:\\GAMES\\ÄRGER½.EXE"), {}, {}, QStringLiteral("5"), QStringLiteral("5"), {}, {},
            {}, QStringLiteral("line 1\r\nline 2, ü")};
        // Marked as an archive but listed like any other file; its entries appear when they are
        // asked for or hit by a search.
        m_archive = catalog.addFile({0,
                                     m_unicode,
                                     QStringLiteral("PACK.ZIP"),
                                     QStringLiteral("A:\\"),
                                     3000,
                                     stamp.addYears(1),
                                     true,
                                     true,
                                     {}});
        m_zipRow = {{},
                    QStringLiteral("A:\\PACK.ZIP"),
                    QStringLiteral("03-Mar-99"),
                    QStringLiteral("2:07 PM"),
                    QStringLiteral("3,000"),
                    QStringLiteral("3000"),
                    QStringLiteral("1999-03-03T14:07:09"),
                    {},
                    {},
                    {}};
        // An entry's date and time are kept as text with the month first, so "03/05/94" has to
        // become 1994-03-05. The 100 is the compressed size and the 2048 the full one.
        m_entry = addZipEntry(catalog, {0, m_archive, QStringLiteral("DOC/Z.TXT"), QStringLiteral("03/05/94"),
                                        QStringLiteral("14:07:09"), 100, 2048, QStringLiteral("Deflated"), scriptNote});
        m_entryRow = {QStringLiteral("A:\\PACK.ZIP"),
                      QStringLiteral("DOC/Z.TXT"),
                      QStringLiteral("03/05/94"),
                      QStringLiteral("14:07:09"),
                      QStringLiteral("2,048"),
                      QStringLiteral("2048"),
                      QStringLiteral("1994-03-05T14:07:09"),
                      QStringLiteral("100"),
                      QStringLiteral("Deflated"),
                      scriptNote};
        // A two-digit year of 05 must be read as 2005, while the 94 above is 1994.
        addZipEntry(catalog, {0,
                              m_archive,
                              QStringLiteral("NEW.TXT"),
                              QStringLiteral("01/02/05"),
                              QStringLiteral("08:00:00"),
                              1,
                              1,
                              QStringLiteral("Stored"),
                              {}});
        m_newEntryRow = {QStringLiteral("A:\\PACK.ZIP"),
                         QStringLiteral("NEW.TXT"),
                         QStringLiteral("01/02/05"),
                         QStringLiteral("08:00:00"),
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("2005-01-02T08:00:00"),
                         QStringLiteral("1"),
                         QStringLiteral("Stored"),
                         {}};
        const qint64 big = catalog.addDisk({0, QStringLiteral("big"), {}, {}, 0, {}});
        // One transaction around the 300 inserts, which spares a commit for each file.
        QVERIFY(catalog.database().transaction());
        for (int n = 0; n < 300; ++n) {
            catalog.addFile({0, big, QStringLiteral("F%1").arg(n), QStringLiteral("A:\\"), n, {}, true, false, {}});
        }
        QVERIFY(catalog.database().commit());
    }

    // The CSV of each scope, read back by a strict RFC 4180 reader: the header line, then the rows.
    void csvReadsBack_data()
    {
        QTest::addColumn<ExportRequest>("request");
        QTest::addColumn<QList<QStringList>>("rows");
        // One request serves two rows of data: it is copied into the first before its order is
        // changed for the second.
        ExportRequest disk = requestOf(ExportScope::Disk, ExportFormat::Csv, m_unicode);
        QTest::newRow("one disk, as logged")
            << disk
            << QList<QStringList>{line(m_unicodeDisk, m_readMeRow), line(m_unicodeDisk, m_gamesRow),
                                  line(m_unicodeDisk, m_zipRow)};
        // By size the files come as 5, 2048 and 3000 bytes, so ÄRGER½.EXE moves ahead of READ
        // ME.TXT, which was logged first.
        disk.fileOrder = FileOrder::FileSize;
        QTest::newRow("one disk, by size")
            << disk
            << QList<QStringList>{line(m_unicodeDisk, m_gamesRow), line(m_unicodeDisk, m_readMeRow),
                                  line(m_unicodeDisk, m_zipRow)};
        // An entry's record also carries the fields of the disk that its archive is on.
        const ExportRequest entries = requestOf(ExportScope::ArchiveEntries, ExportFormat::Csv, m_archive);
        QTest::newRow("archive entries") << entries
                                         << QList<QStringList>{line(m_unicodeDisk, m_entryRow),
                                                               line(m_unicodeDisk, m_newEntryRow)};
        // Grouped by disk in the order the disks first occur; a hit whose row is gone is left out.
        ExportRequest hits = requestOf(ExportScope::SearchHits, ExportFormat::Csv);
        // The disks occur in the order Unicode, Box, Box, Unicode. Four hits give three rows: both
        // of the Unicode disk first, then the one of Box, as file id 99999 does not exist. The
        // last number is the entry's id, 0 for a file.
        hits.hits = {{SearchHit::File, QStringLiteral("READ ME.TXT"), unicodeName, m_unicode, m_readMe, 0},
                     {SearchHit::File, QStringLiteral("X"), boxName, m_box, m_boxFile, 0},
                     {SearchHit::File, QStringLiteral("GONE"), boxName, m_box, 99999, 0},
                     {SearchHit::ZipEntry, QStringLiteral("DOC/Z.TXT"), QStringLiteral("PACK.ZIP"), m_unicode,
                      m_archive, m_entry}};
        QTest::newRow("search hits") << hits
                                     << QList<QStringList>{line(m_unicodeDisk, m_readMeRow),
                                                           line(m_unicodeDisk, m_entryRow), line(m_boxDisk, m_boxRow)};
    }
    void csvReadsBack()
    {
        QFETCH(ExportRequest, request);
        QFETCH(QList<QStringList>, rows);
        ExportOutcome outcome;
        const QByteArray csv = exported(*m_catalog, request, &outcome);
        QCOMPARE(outcome.failure, QString());
        // The outcome counts the data rows, without the header line.
        QCOMPARE(outcome.rows, rows.size());
        const std::optional<QList<QStringList>> records = readCsv(QString::fromUtf8(csv));
        // A CSV that the reader refuses yields no value; the whole text is then shown with the
        // failure.
        QVERIFY2(records, csv.constData());
        QCOMPARE(records->value(0),
                 (QStringList{"Disk Title",   "Format",        "Capacity",        "Space Available",
                              "Volume Label", "Volume Serial", "Disk Notes",      "Container",
                              "Geometry",     "Sectors Good",  "CRC Errors",      "Missing",
                              "Deleted",      "Weak",          "Dump Comment",    "Archive",
                              "File",         "File Date",     "File Time",       "File Size",
                              "Size (Bytes)", "Time Stamp",    "Compressed Size", "Compression Method",
                              "Notes",        "Bad Sectors"}));
        QCOMPARE(records->mid(1), rows);
    }

    // The whole catalog streams every disk by name, a disk without files as one line of its own.
    void csvOfTheCatalog()
    {
        ExportOutcome outcome;
        const QByteArray csv = exported(*m_catalog, requestOf(ExportScope::Catalog, ExportFormat::Csv), &outcome);
        QCOMPARE(outcome.failure, QString());
        // One file of Box, three of the Unicode disk and 300 of "big". The line for "Empty" does
        // not count as a row, nor are archive entries part of this scope.
        QCOMPARE(outcome.rows, 1 + 3 + 300);
        const QList<QStringList> records = readCsv(QString::fromUtf8(csv)).value();
        // The header, the line for "Empty", then 1 + 3 + 300 files: 306 records.
        QCOMPARE(records.size(), 1 + 1 + 1 + 3 + 300);
        // Reduces each run of records with the same title to one name. A disk whose records were
        // not kept together would appear twice here and fail the comparison.
        QStringList diskOrder;
        for (const QStringList &record : records.mid(1)) {
            if (diskOrder.isEmpty() || diskOrder.last() != record.first()) {
                diskOrder.append(record.first());
            }
        }
        QStringList byName;
        // The expected order is taken from the catalog, so the sorting rules for names such as
        // "Ünïcode ½" are not repeated in the test.
        for (const DiskRecord &disk : m_catalog->disks(DiskOrder::DiskName)) {
            byName.append(disk.DiskName);
        }
        QCOMPARE(diskOrder, byName);
        // Can be dereferenced without a check, since the comparison above has already shown that a
        // record titled "Empty" is there.
        const auto empty = std::find_if(records.cbegin(), records.cend(),
                                        [](const QStringList &record) { return record.first() == "Empty"; });
        QCOMPARE(*empty, (QStringList{"Empty", "", "", "0 Kb", "", "", ""} + QStringList(8 + 11, QString())));
        QStringList bigFiles;
        for (const QStringList &record : records) {
            if (record.first() == QLatin1String("big")) {
                // Column 16 is the file's path, after 7 disk fields, 8 dump fields and the
                // archive.
                bigFiles.append(record.at(16));
            }
        }
        QCOMPARE(bigFiles.size(), 300);
        QCOMPARE(bigFiles.first(), QStringLiteral("A:\\F0"));
        // Together with the count, fixed places at the start, far in and at the end show that
        // reading in pages neither loses a file nor repeats one.
        QCOMPARE(bigFiles.at(256), QStringLiteral("A:\\F256"));
        QCOMPARE(bigFiles.last(), QStringLiteral("A:\\F299"));
    }

    // The page reads back as XML: a heading and a table per disk, every text escaped and read back
    // as it was.
    void htmlReadsBack()
    {
        ExportOutcome outcome;
        const QByteArray html = exported(*m_catalog, requestOf(ExportScope::Catalog, ExportFormat::Html), &outcome);
        QCOMPARE(outcome.failure, QString());
        QVERIFY(html.contains("&lt;script&gt;&amp;&quot;&#39;"));
        // The label and serial under the name of the disk that has them alone.
        QVERIFY(html.contains("Space Available: 12 Kb &#183; Volume Label: BOX&lt;1&gt; &#183; Volume Serial: "
                              "5E6F-7A8B</p>"));
        // Once in the page, so disks without a label get no empty caption for it.
        QCOMPARE(html.count("Volume Label:"), 1);
        QVERIFY(!html.contains("<script"));
        const HtmlPage page = readHtml(html);
        QCOMPARE(page.error, QString());
        QStringList byName;
        for (const DiskRecord &disk : m_catalog->disks(DiskOrder::DiskName)) {
            byName.append(disk.DiskName);
        }
        // This also makes byName usable as the index into the tables below.
        QCOMPARE(page.headings, byName);
        // Of the disks just Box has a note; the notes of files stand in table cells and must not
        // turn up here.
        QCOMPARE(page.notes, QStringList{boxNote});
        QCOMPARE(page.tables.size(), byName.size());
        const QList<QStringList> unicodeTable = page.tables.at(byName.indexOf(unicodeName));
        // The parser reads a CR in a text as a line break, as HTML does.
        QStringList games = m_gamesRow;
        games.last().replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Each row ends with its count of bad sectors, empty for none.
        QCOMPARE(unicodeTable, (QList<QStringList>{m_readMeRow + QStringList{QString()}, games + QStringList{QString()},
                                                   m_zipRow + QStringList{QString()}}));
        // The disk keeps its heading and an empty table, which is what holds headings and tables
        // in step.
        QCOMPARE(page.tables.at(byName.indexOf(QStringLiteral("Empty"))), QList<QStringList>());
        QCOMPARE(page.tables.at(byName.indexOf(QStringLiteral("big"))).size(), 300);
    }

    // A disk read from a dump exports what the dump says of itself, and each file its count of
    // bad sectors: in the CSV's columns and on a line under the disk's name in the page.
    void dumpQuality_isExported()
    {
        auto catalog = Catalog::create(m_dir.filePath(QStringLiteral("dump.mdb")));
        const qint64 disk = catalog->addDisk(
            {0, QStringLiteral("Dumped"), QStringLiteral("3½\""), QStringLiteral("720 KB"), 700, QString()});
        // Container, geometry, five sector counts and a comment. The figures agree: 80 x 2 x 9 =
        // 1440 sectors, of which 1438 are good, 1 has a CRC error and 1 is missing.
        setDumpQuality(*catalog, disk,
                       {QStringLiteral("ImageDisk 1.18"), QStringLiteral("80 x 2 x 9 x 512, MFM, 250 kbit/s"), 1438, 1,
                        1, 0, 0, QStringLiteral("Dumped <by> Jo")});
        FileRecord hit{0, disk, QStringLiteral("HIT.DAT"), QStringLiteral("A:\\"), 100, {}, true, false, QString()};
        hit.BadSectors = 2;
        catalog->addFile(hit);
        const QList<QStringList> records =
            readCsv(QString::fromUtf8(exported(*catalog, requestOf(ExportScope::Catalog, ExportFormat::Csv)))).value();
        QCOMPARE(records.size(), 2);
        // Columns 7 to 14 are the dump's, right after the 7 of the disk. Counts of 0 are written
        // as "0" here, unlike the empty fields of a disk that is no dump.
        QCOMPARE(records.at(1).mid(7, 8), (QStringList{"ImageDisk 1.18", "80 x 2 x 9 x 512, MFM, 250 kbit/s", "1438",
                                                       "1", "1", "0", "0", "Dumped <by> Jo"}));
        QCOMPARE(records.at(1).at(16), QStringLiteral("A:\\HIT.DAT"));
        QCOMPARE(records.at(1).last(), QStringLiteral("2"));
        const QByteArray html = exported(*catalog, requestOf(ExportScope::Catalog, ExportFormat::Html));
        // The comment's angle brackets must be escaped on this line as well.
        QVERIFY2(html.contains("<p class=\"dump\">Container: ImageDisk 1.18 &#183; Geometry: 80 x 2 x 9 x 512, MFM, "
                               "250 kbit/s &#183; Sectors Good: 1438 &#183; CRC Errors: 1 &#183; Missing: 1 &#183; "
                               "Deleted: 0 &#183; Weak: 0 &#183; Dump Comment: Dumped &lt;by&gt; Jo</p>"),
                 html.constData());
        QCOMPARE(readHtml(html).tables.value(0).value(0).last(), QStringLiteral("2"));
    }

    // A request for something that is gone, or a write that fails, comes back as text in the
    // outcome's failure.
    void failures()
    {
        ExportOutcome outcome;
        exported(*m_catalog, requestOf(ExportScope::Disk, ExportFormat::Csv, 99999), &outcome);
        QCOMPARE(outcome.failure, QStringLiteral("The disk is no longer in the catalog"));
        exported(*m_catalog, requestOf(ExportScope::ArchiveEntries, ExportFormat::Html, 99999), &outcome);
        QCOMPARE(outcome.failure, QStringLiteral("The archive is no longer in the catalog"));
        // A full device: the write fails and the export says so.
        QFile full(QStringLiteral("/dev/full"));
        // On Linux /dev/full opens normally and refuses each write for lack of space, which puts
        // the failure in the middle of the export.
        if (!full.open(QIODevice::WriteOnly)) {
            QSKIP("No /dev/full here");
        }
        outcome = exportListing(*m_catalog, requestOf(ExportScope::Catalog, ExportFormat::Csv), full);
        QVERIFY(outcome.failure.startsWith(QStringLiteral("The export could not be written")));
    }

    // Asked for, the checksums follow the other columns: a file's three where they were taken, none
    // where not, an entry's CRC-32 as its archive records it; unasked, the columns are as before.
    void csvWithSums()
    {
        auto catalog = Catalog::create(m_dir.filePath(QStringLiteral("sums.mdb")));
        const qint64 disk = catalog->addDisk({0, QStringLiteral("Sums"), {}, {}, 0, {}});
        const qint64 summed =
            catalog->addFile({0, disk, QStringLiteral("A.BIN"), QStringLiteral("A:\\"), 6, {}, true, false, {}});
        catalog->addFile({0, disk, QStringLiteral("B.BIN"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        const qint64 archive =
            catalog->addFile({0, disk, QStringLiteral("C.ZIP"), QStringLiteral("A:\\"), 9, {}, true, true, {}});
        // Just A.BIN gets sums, so B.BIN shows what a file without them looks like.
        FileSumRows(*catalog).set(summed, FileSums{QStringLiteral("363a3020"),
                                                   QStringLiteral("b1946ac92492d2347c6235b4d2611184"),
                                                   QStringLiteral("f572d396fae9206628714fb2ce00f72e94f2258f")});
        ZipEntryRecord entry;
        entry.FileID = archive;
        entry.ItemFileName = QStringLiteral("IN.TXT");
        // The archive keeps the CRC as a number. Its leading zero must reappear in the text,
        // "0badf00d", to give the same eight digits as a file's CRC.
        entry.ItemCRC = 0x0BADF00D;
        addZipEntry(*catalog, entry);

        ExportRequest request = requestOf(ExportScope::Disk, ExportFormat::Csv, disk);
        const QList<QStringList> plain = readCsv(QString::fromUtf8(exported(*catalog, request))).value();
        // The disk's 7 fields and its dump's 8, then the row's 11 (Bad Sectors last).
        QCOMPARE(plain.first().size(), 26);
        request.sums = true;
        const QList<QStringList> records = readCsv(QString::fromUtf8(exported(*catalog, request))).value();
        // The header and the three files. IN.TXT belongs to the scope of archive entries and is
        // not listed here.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.at(0).mid(26), QStringList({"CRC32", "MD5", "SHA1"}));
        QCOMPARE(records.at(1).mid(26), QStringList({"363a3020", "b1946ac92492d2347c6235b4d2611184",
                                                     "f572d396fae9206628714fb2ce00f72e94f2258f"}));
        QCOMPARE(records.at(2).mid(26), QStringList({"", "", ""}));
        // Asking for sums adds columns at the end and leaves the 26 before them untouched.
        QCOMPARE(records.at(1).mid(0, 26), plain.at(1));

        request = requestOf(ExportScope::ArchiveEntries, ExportFormat::Csv, archive);
        request.sums = true;
        const QList<QStringList> entries = readCsv(QString::fromUtf8(exported(*catalog, request))).value();
        QCOMPARE(entries.size(), 2);
        // The entry has no MD5 or SHA-1 recorded, so those two columns are there but empty.
        QCOMPARE(entries.at(1).mid(26), QStringList({"0badf00d", "", ""}));
    }
};

// The export needs no window, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
