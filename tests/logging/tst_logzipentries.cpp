/*
 * Runs the logging of a ZIP archive's entries from a diskette folder into a catalog file, and
 * checks what ends up there. A test typically crafts archive bytes, writes them to the temporary
 * folder that answers as drive A:, calls LogZipEntries through log(), then compares the catalog's
 * rows, the archive's flag and the message boxes shown. The catalog, the drives and the messages
 * are shared by the helpers and built anew before each test. An answer to a message box has to be
 * queued before log() runs, since the box comes up inside that call.
 */
#include "archives/archivebytes.h"
#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/files.h"
#include "catalog/statements.h"
#include "logging/logzipentries.h"
#include "logging/zipentries.h"
#include "media/foldermedium.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/watchdog.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The rows as a comparable text, one line per row: name, date, time, sizes, method, comment, mark.
QStringList describe(const QList<ZipEntryRecord> &rows)
{
    // FileID, ItemID and ItemCRC are left out, so a test that cares about them compares them on
    // its own. Empty fields still leave their spaces: a row with neither date, time nor method
    // reads "left.txt   0/0  '' 0". The texts that share one arg() call are put in together, so a
    // percent sign in one of them is not taken for the place of the next.
    QStringList lines;
    for (const ZipEntryRecord &row : rows) {
        lines.append(QStringLiteral("%1 %2 %3 %4/%5 %6 '%7' %8")
                         .arg(row.ItemFileName, row.ItemDate, row.ItemTime)
                         .arg(row.ItemCompressed)
                         .arg(row.ItemUncompressed)
                         .arg(row.ItemMethod, row.ItemComments)
                         .arg(row.FoundOnUpdate ? 1 : 0));
    }
    return lines;
}

// Shown in a row as 03/07/98, and the time below as 14:07:08. DOS times count seconds in steps of
// two, so the seconds used in these tests are even; an odd one would not come back as it was
// given.
constexpr quint16 march7 = dosDate(1998, 3, 7);
constexpr quint16 afternoon = dosTime(14, 7, 8);

// A diskette whose root has the given volume label besides the folder's files.
class LabelledFolder final : public Medium
{
public:
    LabelledFolder(const QString &root, QString label)
        : m_folder(root)
        , m_label(std::move(label))
    {}
    QList<MediumEntry> list(const QString &folder) override
    {
        QList<MediumEntry> entries = m_folder.list(folder);
        // Only the root carries a label. It is added even when m_label is empty, so a test with no
        // label text still lists a label entry, one whose name is empty.
        if (folder.isEmpty()) {
            MediumEntry label;
            label.name = m_label;
            label.volumeLabel = true;
            entries.append(label);
        }
        return entries;
    }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_folder.open(path); }

private:
    FolderMedium m_folder;
    QString m_label;
};

} // namespace

class TestLogZipEntries final : public LoggingTest
{
    Q_OBJECT

private:
    // The catalog's IDs of two archives on one disk, given by init(). Most tests log the first;
    // the second is there to show that its flag and rows are left alone.
    qint64 m_archive = 0;
    qint64 m_otherArchive = 0;

    // The default name is the path below the diskette's root that log() asks for as
    // A:\GAMES\DOOM.ZIP. Only the file is written: the catalog learns of its entries when log() is
    // called.
    void putArchive(const QByteArray &bytes, const QString &name = QStringLiteral("GAMES/DOOM.ZIP"))
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + name, bytes);
    }
    // A fileId of 0 means m_archive, which can't be named as a default argument because it is a
    // member; rows() below uses the same convention.
    bool log(qint64 fileId = 0, const QString &fileName = QStringLiteral("DOOM.ZIP"))
    {
        return LogZipEntries(*m_catalog, m_drives, m_messages, QStringLiteral("A:\\GAMES\\"), fileName,
                             fileId ? fileId : m_archive);
    }
    QList<ZipEntryRecord> rows(qint64 fileId = 0)
    {
        return ZipEntryRows(*m_catalog).ofArchive(fileId ? fileId : m_archive);
    }
    // Looks through the files of every disk for the ID. An ID without a row gives false as well,
    // so a false result alone doesn't prove that the file's row exists.
    bool flag(qint64 fileId)
    {
        for (const FileRecord &file : m_catalog->files(std::nullopt, FileOrder::Natural)) {
            if (file.FileID == fileId) {
                return file.ZipInfo;
            }
        }
        return false;
    }
    // Writes the note by SQL straight into the table, past the logging code, as a note that a
    // later log has to keep. The row is chosen by its name alone, whatever archive it belongs to,
    // so the name must be the stored short one, such as "same.txt" and not "SAME.TXT" with its
    // folder.
    void comment(const QString &name, const QString &text)
    {
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE ZipInfo SET ItemComments = ? WHERE ItemFileName = ?"),
                               {text, name});
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, and for one with data before each of its
    // rows, so nothing logged for one row reaches the next. The disk is added first because both
    // file rows hold its ID. Assigning new drives and messages also drops a medium or an answer
    // that the test before had set.
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        const qint64 disk = m_catalog->addDisk({0, QStringLiteral("games"), {}, {}, 0, {}});
        m_archive = m_catalog->addFile(
            {0, disk, QStringLiteral("DOOM.ZIP"), QStringLiteral("A:\\GAMES\\"), 1, {}, true, false, {}});
        m_otherArchive = m_catalog->addFile(
            {0, disk, QStringLiteral("QUAKE.ZIP"), QStringLiteral("A:\\GAMES\\"), 1, {}, true, false, {}});
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy);
        m_messages = ScriptedMessageBox();
    }

    void cleanup()
    {
        // Queued answers must be used up by the end, so a test that expects a message box also
        // fails if the box never came. A test must therefore not queue an answer before a point
        // where it may still skip.
        QVERIFY(m_messages.allAnswered());
        m_catalog.reset();
    }

    // What the details command does with the current file: by its name, then by its flag.
    void zipDetailsStep_data()
    {
        // The name decides first and the flag only chooses between the two steps for an archive:
        // README.TXT with the flag set is still no archive. The last three letters count, without
        // the dot and in either case, so BACKUPZIP is one and ZIPPED.TXT is not.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("zipInfo");
        QTest::addColumn<int>("step");
        QTest::newRow("not an archive") << "README.TXT" << false << int(ZipDetailsStep::NotAnArchive);
        QTest::newRow("a flag alone makes no archive") << "README.TXT" << true << int(ZipDetailsStep::NotAnArchive);
        QTest::newRow("a name ending in ZIP, no dot") << "BACKUPZIP" << false << int(ZipDetailsStep::OfferLogging);
        QTest::newRow("ZIP inside the name") << "ZIPPED.TXT" << false << int(ZipDetailsStep::NotAnArchive);
        QTest::newRow("not logged") << "DOOM.ZIP" << false << int(ZipDetailsStep::OfferLogging);
        QTest::newRow("logged") << "DOOM.ZIP" << true << int(ZipDetailsStep::ShowEntries);
        QTest::newRow("lower case") << "doom.zip" << true << int(ZipDetailsStep::ShowEntries);
    }

    void zipDetailsStep()
    {
        QFETCH(QString, name);
        QFETCH(bool, zipInfo);
        FileRecord file;
        file.FileName = name;
        file.ZipInfo = zipInfo;
        // The leading :: is needed because this slot has the same name as the function under test;
        // without it the call would find the slot, which takes no argument, and would not compile.
        QTEST(int(::zipDetailsStep(file)), "step");
    }

    void shortZipName_data()
    {
        // At most 13 characters of the end are kept, what follows the last separator is taken, and
        // the letters are lowered. AVERYVERYLONGNAME.TXT has 21 characters and leaves
        // ylongname.txt. DOCS/README.TXT has 15, whose last 13 are CS/README.TXT, and leaves
        // readme.txt. Nothing follows the slash of a folder entry, so its short name is empty.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("folder dropped") << "DOCS/README.TXT"
                                        << "readme.txt";
        QTest::newRow("long name: its last 13 characters") << "AVERYVERYLONGNAME.TXT"
                                                           << "ylongname.txt";
        QTest::newRow("13 characters taken before folders are dropped") << "A/B/C/LONGFILENAME1.DOC"
                                                                        << "filename1.doc";
        QTest::newRow("folder entry") << "SUBDIR/"
                                      << "";
        QTest::newRow("exactly 13") << "ABCDEFGHI.TXT"
                                    << "abcdefghi.txt";
        QTest::newRow("backslashes, as a Unicode path field holds them")
            << QString::fromUtf8("\u00e4\\\u00fc.txt") << QString::fromUtf8("\u00fc.txt");
        QTest::newRow("both separators") << "A/B\\OLD\\C.TXT"
                                         << "c.txt";
        // Ten emoji and .TXT make 14 characters but 24 UTF-16 units, as each emoji is a surrogate
        // pair. Counted in characters, one emoji is dropped and nine stay; a cut at 13 units would
        // keep four and split a fifth in half.
        QTest::newRow("characters, not UTF-16 units")
            << QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                 "\U0001F600\U0001F600\U0001F600.TXT")
            << QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                 "\U0001F600\U0001F600.txt");
    }

    void shortZipName()
    {
        QFETCH(QString, entry);
        QTEST(::shortZipName(entry), "shortName");
    }

    // A crafted entry gives its name, data, method, date, time and, if it differs from the data's
    // length, the uncompressed size. The ten bytes of README.TXT are not deflated data for 4096
    // bytes, yet logging succeeds with 10/4096, because the sizes are taken as stated and nothing
    // is unpacked. The folder entry gets a row too, with an empty name, hence the leading space in
    // its expected line.
    void firstLog_recordsEveryEntryAndSetsTheFlag()
    {
        putArchive(craftZip({{"DOCS/README.TXT", "0123456789", 8, march7, afternoon, 4096},
                             {"STORED.TXT", "abc", 0, dosDate(2005, 12, 31), dosTime(23, 59, 58)},
                             {"REDUCED.DAT", "xyz", 3, march7, dosTime(1, 2, 4)},
                             {"DEFLATE64.BIN", "12", 9, march7, afternoon, 70000},
                             {"SUBDIR/", {}, 0, march7, afternoon}}));
        QVERIFY(log());
        QCOMPARE(
            describe(rows()),
            QStringList({"readme.txt 03/07/98 14:07:08 10/4096 Deflated '' 1",
                         "stored.txt 12/31/05 23:59:58 3/3 None '' 1", "reduced.dat 03/07/98 01:02:04 3/3 Reduced '' 1",
                         "deflate64.bin 03/07/98 14:07:08 2/70000 Unknown '' 1", " 03/07/98 14:07:08 0/0 None '' 1"}));
        QVERIFY(flag(m_archive));
        QVERIFY(!flag(m_otherArchive));
        QVERIFY(m_messages.shown().isEmpty());
    }

    // Names and methods as the central directory holds them: an AES entry is of a method not known
    // whether its AES field is there or not, a NUL shows as a control code does.
    void unusualEntries_areRecordedAsStored()
    {
        // The Unicode path field carries a checksum of the name it stands in for, so it is built
        // with the entry's own name, A\U.TXT. The last entry's name is given with its length of 7,
        // since the NUL would otherwise end it after the N; it is expected back as the visible
        // symbol U+2400.
        const QByteArray aes = aesField();
        const QByteArray unicodePath = unicodePathField("A\\U.TXT", "\xc3\xa4\\\xc3\xbc.txt");
        putArchive(craftZip({{"AES.TXT", "0123456789", 99, march7, afternoon, 4, aes, 1},
                             {"NOAES.TXT", "01234", 99, march7, afternoon, {}, {}, 1},
                             {"A\\U.TXT", "u", 0, march7, afternoon, {}, unicodePath},
                             {QByteArray("N\0L.TXT", 7), "n", 0, march7, afternoon}}));
        QVERIFY(log());
        QCOMPARE(describe(rows()), QStringList({"aes.txt 03/07/98 14:07:08 10/4 Unknown '' 1",
                                                "noaes.txt 03/07/98 14:07:08 5/5 Unknown '' 1",
                                                QString::fromUtf8("\u00fc.txt 03/07/98 14:07:08 1/1 None '' 1"),
                                                QString::fromUtf8("n\u2400l.txt 03/07/98 14:07:08 1/1 None '' 1")}));
    }

    // The last diskette lists every entry; a diskette before it is named as a part, found by the
    // spanning mark on the first and by the label on the others, and nothing is recorded.
    void spannedArchive_lastDisketteListsTheEntries_othersSayWhichPart_data()
    {
        // The message column also decides the outcome: an empty one means that log() succeeds. The
        // last diskette has a label as well, yet its entries are listed, so a label doesn't by
        // itself make a diskette a part without a directory. Without a label, the middle diskette
        // has nothing to tell it from a file that is no archive.
        QTest::addColumn<int>("part"); // 0: the last
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message"); // empty: the entries are logged
        const QString told = QStringLiteral(
            "A:\\GAMES\\DOOM.ZIP is part %1 of a spanned archive; its entries are listed on its last diskette.");
        QTest::newRow("last") << 0 << "PKBACK# 002"
                              << "";
        QTest::newRow("first") << 1 << "" << told.arg(1);
        QTest::newRow("second of three, by its label") << 2 << "PKBACK# 002" << told.arg(2);
        QTest::newRow("second, with no label") << 2 << ""
                                               << "Not a ZIP file!";
    }

    void spannedArchive_lastDisketteListsTheEntries_othersSayWhichPart()
    {
        QFETCH(int, part);
        QFETCH(QString, label);
        QFETCH(QString, message);
        // Crafts two parts: the first begins the set and the last holds the directory. The middle
        // diskette is 300 plain bytes instead, with neither a spanning mark nor a directory, so
        // only its label can identify it.
        const QList<QByteArray> parts = craftSpannedZip(
            {{"DOCS/README.TXT", "0123456789", 8, march7, afternoon, 4096}, {"B.TXT", "bb", 0, march7, afternoon}});
        // A middle diskette holds data alone, whatever it continues.
        putArchive(part == 0 ? parts.at(1) : part == 1 ? parts.at(0) : QByteArray(300, 'd'));
        const QString floppy = m_floppy;
        // The lambda holds copies of the folder and the label because it stays in m_drives, a
        // member that outlives this function's locals, until init() replaces the drives.
        m_drives.drive(1).openMedium = [floppy, label] { return std::make_unique<LabelledFolder>(floppy, label); };
        if (!message.isEmpty()) {
            m_messages.expect(MessageBox::Ok);
        }
        QCOMPARE(log(), message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(describe(rows()), QStringList({"readme.txt 03/07/98 14:07:08 10/4096 Deflated '' 1",
                                                    "b.txt 03/07/98 14:07:08 2/2 None '' 1"}));
            QVERIFY(m_messages.shown().isEmpty());
            return;
        }
        QVERIFY(rows().isEmpty());
        QVERIFY(!flag(m_archive));
        // Being a part of a spanned set is told as information under its own title, while the
        // diskette that can't be recognised gets the usual error box. In both cases log() returns
        // false.
        const bool spanned = message.contains(QLatin1String("spanned"));
        QCOMPARE(m_messages.shown(), (QList<ScriptedMessageBox::Shown>{
                                         {message, int(spanned ? MessageBox::Information : MessageBox::Exclamation),
                                          spanned ? QStringLiteral("Spanned archive") : QStringLiteral("Error")}}));
    }

    void sameShortName_isOneRowEndingWithTheLaterEntry()
    {
        // A row written before in capitals is found again, letter case ignored, and keeps its note.
        QList<ZipEntryRecord> written{{0,
                                       m_archive,
                                       QStringLiteral("README.TXT"),
                                       QStringLiteral("01/01/90"),
                                       QStringLiteral("00:00:00"),
                                       1,
                                       1,
                                       QStringLiteral("None"),
                                       {},
                                       true}};
        // flush() must come before the note is written: the UPDATE in comment() finds only rows
        // that are in the table, not one still waiting in the writer.
        ZipEntryRows writer(*m_catalog);
        writer.insert(written);
        writer.flush();
        comment(QStringLiteral("README.TXT"), QStringLiteral("kept"));
        putArchive(craftZip({{"DOCS/README.TXT", "short", 0, march7, afternoon},
                             {"OLD/ReadMe.txt", "longer text", 8, dosDate(1999, 1, 2), afternoon, 400}}));
        // Both entries shorten to readme.txt and match the row README.TXT. The first brings the
        // date 03/07/98, the second 01/02/99 with sizes 11/400, so the row is rewritten twice and
        // ends with the second's values, but with its own name and note.
        QVERIFY(log());
        QCOMPARE(describe(rows()), QStringList{"README.TXT 01/02/99 14:07:08 11/400 Deflated 'kept' 1"});
    }

    // A new archive's rows are added many at a time: past one statement's rows they keep the
    // entries' order, and a later entry of a name met before in the same archive updates the row
    // still waiting to be added, which keeps the first entry's name.
    void newArchive_manyEntriesKeepTheirOrderAndSameNamesAreOneRow()
    {
        QList<CraftedEntry> entries;
        QStringList expected;
        for (int at = 0; at < 150; ++at) {
            const QByteArray name = QByteArray("E") + QByteArray::number(at).rightJustified(3, '0') + ".TXT";
            entries.append({name, "x"});
            expected.append(QString::fromLatin1(name.toLower()) + QStringLiteral(" 03/07/98 14:07:08 1/1 None '' 1"));
            // README.TXT goes in between E010 and E011. The line expected there already has the
            // values of OLD/ReadMe.txt, added after E149: the later entry changes the row where it
            // stands and does not move it to the end. The archive's 153 entries thus make 151
            // rows.
            if (at == 10) {
                entries.append({"DOCS/README.TXT", "short", 0, march7, afternoon});
                expected.append(QStringLiteral("readme.txt 01/02/99 14:07:08 11/400 Deflated '' 1"));
            }
        }
        entries.append({"OLD/ReadMe.txt", "longer text", 8, dosDate(1999, 1, 2), afternoon, 400});
        // The same again but for its time, which is no change.
        entries.append({"NEW/readme.TXT", "longer text", 8, dosDate(1999, 1, 2), dosTime(1, 2, 4), 400});
        putArchive(craftZip(entries));
        QVERIFY(log());
        QCOMPARE(describe(rows()), expected);
        QList<qint64> itemIds;
        for (const ZipEntryRecord &row : rows()) {
            itemIds.append(row.ItemID);
        }
        // The IDs must rise along the entries too, which shows that the rows were added in the
        // archive's order and not merely listed in it.
        QVERIFY(std::is_sorted(itemIds.cbegin(), itemIds.cend()));
    }

    void loggingAgain_keepsNotesAddsAndRemoves()
    {
        putArchive(craftZip({{"SAME.TXT", "same", 0, march7, afternoon},
                             {"GROWN.TXT", "grows", 0, march7, afternoon},
                             {"GONE.TXT", "gone", 0, march7, afternoon},
                             {"REPACKED.TXT", "12345", 0, march7, afternoon}}));
        QVERIFY(log());
        // The other archive holds a row an interrupted run left unmarked; it is not this log's to sweep.
        QList<ZipEntryRecord> left{{0, m_otherArchive, QStringLiteral("left.txt"), {}, {}, 0, 0, {}, {}, true}};
        // The row is inserted and flushed before markNotFound() clears its mark, since the marking
        // has to find it in the table. It ends as "left.txt" with mark 0, the state that a log of
        // its own archive would sweep.
        ZipEntryRows writer(*m_catalog);
        writer.insert(left);
        writer.flush();
        ZipEntryRows(*m_catalog).markNotFound(m_otherArchive);
        for (const char *name : {"same.txt", "grown.txt", "gone.txt", "repacked.txt"}) {
            comment(QLatin1String(name), QStringLiteral("note on ") + QLatin1String(name));
        }
        const QList<ZipEntryRecord> before = rows();

        // Only the date and the uncompressed size tell a changed entry: the repacked one, smaller
        // and with another method and time, is left as it was.
        putArchive(craftZip({{"SAME.TXT", "same", 0, march7, afternoon},
                             {"GROWN.TXT", "grown a lot", 0, march7, afternoon},
                             {"NEW.TXT", "new", 8, march7, afternoon},
                             {"REPACKED.TXT", "123", 8, march7, dosTime(8, 0, 0), 5}}));
        // GROWN goes from 5 to 11 bytes, so its row is rewritten and keeps its note. REPACKED
        // still states 5 bytes and the same date, so 5/5, None and 14:07:08 stay although the
        // archive now says 3/5, Deflated and 08:00:00. GONE loses its row and NEW is added last.
        // describe() shows no CRC, so these lines say nothing about it.
        QVERIFY(log());
        const QList<ZipEntryRecord> after = rows();
        QCOMPARE(describe(after), QStringList({"same.txt 03/07/98 14:07:08 4/4 None 'note on same.txt' 1",
                                               "grown.txt 03/07/98 14:07:08 11/11 None 'note on grown.txt' 1",
                                               "repacked.txt 03/07/98 14:07:08 5/5 None 'note on repacked.txt' 1",
                                               "new.txt 03/07/98 14:07:08 3/3 Deflated '' 1"}));
        QCOMPARE(after[0].ItemID, before[0].ItemID);
        QCOMPARE(after[1].ItemID, before[1].ItemID);
        QCOMPARE(describe(rows(m_otherArchive)), QStringList{"left.txt   0/0  '' 0"});
    }

    // Each entry's CRC as the archive's maker wrote it. Logged again, an entry whose data changed
    // but neither its size nor its date has the new CRC written in its row, which keeps its note;
    // a row of an earlier program, without one, gains it; an entry whose archive records none
    // (WinZip's AES of version 2) has none.
    void crcs_recordedAndRewrittenWhenTheyChange()
    {
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        if (zip.isEmpty()) {
            QSKIP("Info-ZIP zip is not installed (scripts/install-deps.sh --tests)");
        }
        // Both packings give the files this same time, and "alpha" and "ALPHA" are both 5 bytes
        // long, so the CRC is all that differs in the entry's recorded values.
        const QDateTime when(QDate(2001, 5, 6), QTime(7, 8, 10));
        const QString tree = m_floppy + QStringLiteral("-files");
        const QString archive = m_floppy + QStringLiteral("/GAMES/DOOM.ZIP");
        // Makes the archive anew and tells whether zip succeeded. The old archive is removed first
        // because zip would otherwise update it, and the GAMES folder is made because zip does not
        // create it. The sources lie beside the diskette's folder, not in it, and zip runs among
        // them so that the entries have bare names.
        const auto pack = [&](const QByteArray &alpha) {
            writeMediumFile(tree + QStringLiteral("/ALPHA.TXT"), alpha, when);
            writeMediumFile(tree + QStringLiteral("/BRAVO.TXT"), "bravo", when);
            QFile::remove(archive);
            QDir().mkpath(m_floppy + QStringLiteral("/GAMES"));
            QProcess archiver;
            archiver.setWorkingDirectory(tree);
            archiver.start(zip, {QStringLiteral("-q"), QStringLiteral("-X"), archive, QStringLiteral("ALPHA.TXT"),
                                 QStringLiteral("BRAVO.TXT")});
            return archiver.waitForFinished() && archiver.exitCode() == 0;
        };
        const auto hex = [](quint32 crc) { return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')); };
        const auto crcs = [&] {
            QStringList lines;
            for (const ZipEntryRecord &row : rows()) {
                lines.append(row.ItemFileName + QLatin1Char(' ') +
                             (row.ItemCRC ? hex(*row.ItemCRC) : QStringLiteral("none")));
            }
            return lines;
        };

        QVERIFY(pack("alpha"));
        QVERIFY(log());
        QCOMPARE(crcs(), (QStringList{"alpha.txt " + hex(crc32Of("alpha")), "bravo.txt " + hex(crc32Of("bravo"))}));
        comment(QStringLiteral("alpha.txt"), QStringLiteral("mine"));
        const QList<ZipEntryRecord> before = rows();

        // The date and size still match, so this log has only the CRC to go by. The row must be
        // the same one, with its ID and the note "mine", and BRAVO's CRC must stay as it was.
        QVERIFY(pack("ALPHA"));
        QVERIFY(log());
        const QStringList changed{"alpha.txt " + hex(crc32Of("ALPHA")), "bravo.txt " + hex(crc32Of("bravo"))};
        QCOMPARE(crcs(), changed);
        const QList<ZipEntryRecord> after = rows();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].ItemID, before[0].ItemID);
        QCOMPARE(after[0].ItemComments, QStringLiteral("mine"));
        QCOMPARE(after[0].ItemDate, before[0].ItemDate);

        // Clears the CRC of every row while the archive stays as it is, so the next log finds date
        // and size unchanged and must still fill in the missing values.
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE ZipInfo SET ItemCRC = NULL"));
        QVERIFY(log());
        QCOMPARE(crcs(), changed);

        // The date and the 5 bytes are again those of ALPHA's row, so the row is kept, but its CRC
        // is taken away: "none" means that no value is stored, which differs from a stored zero,
        // shown as 00000000. BRAVO is not in this archive and loses its row.
        putArchive(
            craftZip({{"ALPHA.TXT", "ALPHA", 99, dosDate(2001, 5, 6), dosTime(7, 8, 10), {}, aesField(), 1, {}, 0}}));
        QVERIFY(log());
        QCOMPARE(crcs(), QStringList{"alpha.txt none"});
        QCOMPARE(rows().first().ItemID, before[0].ItemID);
    }

    void readerFailures_leaveTheCatalogAsItWas_data()
    {
        QTest::addColumn<QByteArray>("archive"); // empty: no file
        QTest::addColumn<bool>("driveAnswers");
        QTest::addColumn<QString>("message"); // empty: none
        const QByteArray good = craftZip({{"A.TXT", "a", 0}});
        QByteArray corrupt = good;
        // Spoils the signature of the last central directory header and leaves the end record
        // intact. The file is therefore still recognised as an archive whose directory can't be
        // read, which gives "corrupt" and not "Not a ZIP file!".
        corrupt[corrupt.lastIndexOf("PK\x01\x02") + 2] = 'X';
        QTest::newRow("no such file") << QByteArray() << true << "File not found!";
        QTest::newRow("not an archive") << QByteArray("text, not an archive") << true << "Not a ZIP file!";
        QTest::newRow("damaged directory") << corrupt << true << "ZIP file corrupt!";
        QTest::newRow("no diskette") << good << false << "Drive not ready!";
        QTest::newRow("no entries") << craftZip({}) << true << "";
    }

    void readerFailures_leaveTheCatalogAsItWas()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, driveAnswers);
        QFETCH(QString, message);
        // Logs two entries first so that there is something to lose. The crafted replacements hold
        // at most A.TXT, so a log that went ahead in spite of the failure would show in b.txt's
        // row.
        putArchive(craftZip({{"A.TXT", "a", 0}, {"B.TXT", "b", 0}}));
        QVERIFY(log());
        comment(QStringLiteral("a.txt"), QStringLiteral("note"));
        // The flag is cleared after the successful log; otherwise it would already be set, and the
        // check below could not tell whether the failed log had set it.
        setZipInfo(*m_catalog, m_archive, false);
        const QStringList before = describe(rows());

        QFile::remove(m_floppy + QStringLiteral("/GAMES/DOOM.ZIP"));
        if (!archive.isEmpty()) {
            putArchive(archive);
        }
        if (!driveAnswers) {
            m_drives.drive(1).openMedium = nullptr;
        }
        if (!message.isEmpty()) {
            m_messages.expect(MessageBox::Ok);
        }
        // An archive without entries counts as a failure here too: log() returns false and the
        // rows of the earlier log stay, but no message is shown.
        QVERIFY(!log());
        QCOMPARE(describe(rows()), before);
        QVERIFY(!flag(m_archive));
        if (message.isEmpty()) {
            QVERIFY(m_messages.shown().isEmpty());
        } else {
            QCOMPARE(m_messages.shown(), (QList<ScriptedMessageBox::Shown>{
                                             {message, int(MessageBox::Exclamation), QStringLiteral("Error")}}));
        }
    }

    // An archive without read permission is named with the system's reason, not as a drive that
    // is not ready. Permissions do not bind root: there the image tests show the same message.
    void unreadableArchive_isNamedWithTheReason()
    {
        putArchive(craftZip({{"A.TXT", "a", 0}}));
        const QString path = m_floppy + QStringLiteral("/GAMES/DOOM.ZIP");
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // Runs on every way out from here, including a failed check or the skip below, both of
        // which return from the function.
        const auto restore = qScopeGuard([&path] { QFile::setPermissions(path, QFileDevice::ReadOwner); });
        // Tries the open itself instead of asking who the user is, which covers any user that
        // permissions don't stop. The answer is queued only after this, because a skip with an
        // answer still waiting would fail in cleanup().
        if (QFile file(path); file.open(QIODevice::ReadOnly)) {
            QSKIP("permissions do not bind this user");
        }
        m_messages.expect(MessageBox::Ok);
        QVERIFY(!log());
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_messages.shown(), (QList<ScriptedMessageBox::Shown>{
                                         {QStringLiteral("Could not read A:\\GAMES\\DOOM.ZIP: Permission denied"),
                                          int(MessageBox::Exclamation), QStringLiteral("Error")}}));
    }

    // A FIFO where the catalog has an archive is never opened, which would wait for a writer:
    // it is no file of the diskette.
    void archiveThatIsAFifo_isNotOpened()
    {
        QVERIFY(QDir().mkpath(m_floppy + QStringLiteral("/GAMES")));
        // Opening a FIFO for reading waits until something opens it for writing, and nothing here
        // does. The mode 0600 lets the owner read it, so a refused permission can't hide an
        // attempt to open it.
        QCOMPARE(mkfifo(QFile::encodeName(m_floppy + QStringLiteral("/GAMES/DOOM.ZIP")).constData(), 0600), 0);
        m_messages.expect(MessageBox::Ok);
        {
            // The braces end the watchdog's life right after the call, so it covers the logging
            // alone and not the checks that follow.
            const Watchdog guard("Logging a FIFO's entries");
            QVERIFY(!log());
        }
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{
                     {QStringLiteral("File not found!"), int(MessageBox::Exclamation), QStringLiteral("Error")}}));
    }
};

// A core application without a GUI is enough, as the message boxes are scripted. The .moc file has
// to be included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLogZipEntries)
#include "tst_logzipentries.moc"
