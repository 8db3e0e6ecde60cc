/*
 * Checks the side-file notes at two levels. The lower tests feed raw bytes straight to
 * FolderDescriptions and dizText; the upper ones lay out a folder as a diskette, add it with
 * addDiskToCatalog, sometimes run applyUpdate on it, and read the rows back from the catalog.
 * These share the folder, catalog, scripted drive and message box that init() renews before each
 * run, so files must be put on the disk before the add reads them. Tests that write bytes for a
 * parser also save them as fuzz seeds, with a first byte telling the parsers apart.
 */
#include "archives/archivenames.h"
#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/diskdescriptions.h"
#include "logging/diskupdate.h"
#include "logging/loggingcontext.h"
#include "media/fat/fatimage.h"
#include "platform/medium.h"
#include "support/catalogfixtures.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/watchdog.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Each file put() writes is given this one time, also when it is written again, so a rewritten
// file differs from its logged row by size and bytes and not by date.
const QDateTime logged(QDate(1998, 3, 7), QTime(14, 7, 8));

} // namespace

// The notes a disk's DESCRIPT.ION and FILE_ID.DIZ files give: how their lines read, and what an
// add and an update take from them, on a real catalog and diskettes that are folders and images.
class TestDiskDescriptions final : public LoggingTest
{
    Q_OBJECT

private:
    // Takes a path relative to the disk's root, with forward slashes. Tests pass paths such as
    // GAMES/TOOLS.ZIP without making GAMES first, so the helper is relied on to create the
    // folders.
    void put(const QString &path, const QByteArray &bytes)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, logged);
    }
    // The command starts in the disk's root, so after "cd PACK" a target of ../A.ZIP lands in that
    // root. Its output is dropped; what counts is whether shellIn gave a result at all.
    bool shell(const QString &command) { return shellIn(m_floppy, command).has_value(); }
    // The notes of the disk's rows, "A:\PATH\NAME=note" each, in the order logged.
    QStringList notes(qint64 disk) const
    {
        QStringList lines;
        for (const FileRecord &file : m_catalog->files(disk, FileOrder::Natural)) {
            // FilePath already ends in a backslash, so the name follows directly: "A:\GAMES\" and
            // "DOOM.ZIP" give "A:\GAMES\DOOM.ZIP=". A note of several lines stays one list entry
            // with line feeds inside.
            lines.append(file.FilePath + file.FileName + QLatin1Char('=') + file.FileDesc);
        }
        return lines;
    }
    QString diskNote(qint64 disk) const
    {
        for (const DiskRecord &record : m_catalog->disks(DiskOrder::DiskName)) {
            if (record.ID == disk) {
                return record.Description;
            }
        }
        // A text and not an empty string, because an empty string is what a disk without a note is
        // expected to give; a missing disk would otherwise pass that comparison.
        return QStringLiteral("no such disk");
    }
    // Logs the floppy folder, or the medium a test has put in its place, and returns the new
    // disk's ID. Gives 0 when nothing was added, which is why callers check the ID with QVERIFY
    // before they use it.
    qint64 add(bool descriptions)
    {
        LoggingContext adding = context();
        const std::optional<AddedDisk> added =
            addDiskToCatalog(adding, QStringLiteral("Games"), false, false, descriptions);
        // The notes the disk gave are in the search index as typed ones are.
        verifyIndexInStep(*m_catalog);
        return added ? added->ID : 0;
    }

private Q_SLOTS:
    // Qt Test calls this before every data row as well as before every plain test. A failed check
    // here keeps the test function itself from running.
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(m_floppy));
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        // Fresh objects, so that neither an openMedium replaced by one test nor the messages shown
        // in it reach the next.
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy, 999);
        m_messages = ScriptedMessageBox();
    }

    // Runs after failed and skipped tests too, so the catalog is let go before init() makes the
    // next one.
    void cleanup() { m_catalog.reset(); }

    // Each row holds a whole DESCRIPT.ION, the file name to look up in it and the note expected.
    // An empty expected text covers both a name that is not listed and a name listed without a
    // note, as the lookup gives the same for the two.
    void descriptIon_lines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain name") << QByteArray("README.TXT Read me first\r\n") << "README.TXT"
                                    << "Read me first";
        QTest::newRow("quoted long name")
            << QByteArray("\"Long name with blanks.txt\" A long one\r\n") << "Long name with blanks.txt"
            << "A long one";
        // The closing quote ends the name by itself; a blank between it and the text is not
        // required.
        QTest::newRow("quoted name, no blank after it") << QByteArray("\"My File.doc\"Notes\r\n") << "My File.doc"
                                                        << "Notes";
        QTest::newRow("other letter case") << QByteArray("readme.txt Lower case\r\n") << "README.TXT"
                                           << "Lower case";
        // Tabs separate and are trimmed just as blanks are, at both ends of the text.
        QTest::newRow("tabs around the text") << QByteArray("GAME.EXE\t\tThe game \t\r\n") << "GAME.EXE"
                                              << "The game";
        QTest::newRow("blanks inside kept") << QByteArray("GAME.EXE   two  words\r\n") << "GAME.EXE"
                                            << "two  words";
        QTest::newRow("extended data after 0x04")
            << QByteArray("GAME.EXE Game\x04\xC2\x01\xFF binary\r\n") << "GAME.EXE"
            << "Game";
        QTest::newRow("name not on the disk") << QByteArray("GAME.EXE Game\r\n") << "OTHER.TXT"
                                              << "";
        // A line with nothing but blanks after the name does not claim that name, so the later
        // line still supplies the note. With the next row this makes the rule: the first line that
        // has a text wins.
        QTest::newRow("empty description") << QByteArray("EMPTY.TXT   \r\nEMPTY.TXT Second\r\n") << "EMPTY.TXT"
                                           << "Second";
        QTest::newRow("first line of a name wins") << QByteArray("A.TXT First\r\nA.TXT Second\r\n") << "A.TXT"
                                                   << "First";
        // The literal is split before the 5 because a hex escape takes in every hex digit that
        // follows: "\x9C5" would be read as one escape too large for a char. 0x82 is é and 0x9C is
        // £ in this code page.
        QTest::newRow("code page 437") << QByteArray("CAFE.TXT Caf\x82 \x9C"
                                                     "5 \xC9\xCD\xBB\r\n")
                                       << "CAFE.TXT" << QStringLiteral("Café £5 ╔═╗");
        // Names are decoded like the texts: 0x90 is É, so the lookup with the Unicode name has to
        // match.
        QTest::newRow("code page 437 name")
            << QByteArray("CAF\x90.TXT Cafe\r\n") << QStringLiteral("CAFÉ.TXT") << "Cafe";
        // Nothing in the file announces its encoding, so the choice has to follow from the bytes:
        // C3 A9 and E2 82 AC are well-formed UTF-8 for é and €.
        QTest::newRow("UTF-8") << QByteArray("CAFE.TXT Caf\xC3\xA9 \xE2\x82\xAC"
                                             "5\n")
                               << "CAFE.TXT" << QStringLiteral("Café €5");
        QTest::newRow("LF lines") << QByteArray("A.TXT First\nB.TXT Second\n") << "B.TXT"
                                  << "Second";
        QTest::newRow("CRLF lines") << QByteArray("A.TXT First\r\nB.TXT Second\r\n") << "A.TXT"
                                    << "First";
        // Were a lone CR not taken as a line end, B.TXT would become part of A.TXT's text and not
        // be found.
        QTest::newRow("CR lines") << QByteArray("A.TXT First\rB.TXT Second\r") << "B.TXT"
                                  << "Second";
        // The length is given because QByteArray would otherwise stop at the NUL. It counts 12
        // bytes up to the NUL, the NUL, "after" and CRLF, which makes 20, then 12 for the second
        // line: 32. Change it along with the text.
        QTest::newRow("NUL ends the line's text") << QByteArray("A.TXT before\0after\r\nB.TXT Next\r\n", 32) << "A.TXT"
                                                  << "before";
        // The same bytes as above: the NUL cuts off the rest of its own line, and reading goes on
        // after that line's end.
        QTest::newRow("the line after a NUL") << QByteArray("A.TXT before\0after\r\nB.TXT Next\r\n", 32) << "B.TXT"
                                              << "Next";
        QTest::newRow("last line without an end") << QByteArray("A.TXT First\r\nB.TXT Last") << "B.TXT"
                                                  << "Last";
        // 0x1A ends the file as it does under DOS, so the line behind it gives no note. The
        // literal is split because B is a hex digit and would be drawn into the escape.
        QTest::newRow("end-of-file mark") << QByteArray("A.TXT Last\r\n\x1A"
                                                        "B.TXT After\r\n")
                                          << "B.TXT"
                                          << "";
        QTest::newRow("quote that does not close") << QByteArray("\"Broken name text\r\n") << "Broken"
                                                   << "";
        QTest::newRow("name alone") << QByteArray("LONELY.TXT\r\n") << "LONELY.TXT"
                                    << "";
    }

    void descriptIon_lines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        // The leading zero byte marks the seed as DESCRIPT.ION input; dizText() uses 1, and the
        // archive seeds start at 2.
        writeFuzzSeed(QByteArray(1, '\0') + file, QStringLiteral("descript.ion"));
        QTEST(FolderDescriptions(file).of(name), "text");
    }

    // Here the whole file becomes one note. Line ends of any kind turn into a line feed, blanks at
    // the end of a line go while indentation stays, and blank lines are dropped at the top and
    // bottom but kept in between.
    void dizText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("lines as written") << QByteArray("DOOM v1.9\r\n  shareware  \r\n") << "DOOM v1.9\n  shareware";
        QTest::newRow("blank lines around") << QByteArray("\r\n\r\nTitle\r\n\r\nBody\r\n\r\n\x1A") << "Title\n\nBody";
        QTest::newRow("code page 437 art") << QByteArray("\xDA\xC4\xBF\n\xC0\xC4\xD9\n") << QStringLiteral("┌─┐\n└─┘");
        QTest::newRow("empty") << QByteArray("\r\n \r\n") << "";
        QTest::newRow("CR lines") << QByteArray("DOOM v1.9\rshareware\r") << "DOOM v1.9\nshareware";
        // Counted by hand again, as the NUL would end the array: "before" and the NUL make 7,
        // "after" and CRLF bring it to 14, "next" to 18.
        QTest::newRow("NUL ends its line") << QByteArray("before\0after\r\nnext", 18) << "before\nnext";
        QTest::newRow("padded with NULs") << QByteArray("Title\r\n") + QByteArray(1000, '\0') << "Title";
        // A file of nothing but zeros, as long as the limit, must read as empty and not as a run
        // of NUL characters.
        QTest::newRow("zeros only") << QByteArray(fileIdDizLimit, '\0') << "";
    }

    void dizText()
    {
        QFETCH(QByteArray, file);
        writeFuzzSeed(QByteArray(1, '\1') + file, QStringLiteral("file_id.diz"));
        // The leading :: is needed, as this test slot has the same name and hides the function
        // inside the class.
        QTEST(::dizText(file), "text");
    }

    // A folder's DESCRIPT.ION in either case, an archive's FILE_ID.DIZ and the root's FILE_ID.DIZ
    // for the disk; none of it when the user turns them off.
    void add_takesTheDisksDescriptions_data()
    {
        QTest::addColumn<bool>("descriptions");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void add_takesTheDisksDescriptions()
    {
        QFETCH(bool, descriptions);
        put(QStringLiteral("README.TXT"), "readme");
        put(QStringLiteral("Long name.txt"), "long");
        put(QStringLiteral("PLAIN.TXT"), "plain");
        // The name in lower case must find README.TXT, the quoted one has blanks in it, and
        // GONE.TXT has no file, so it must not bring a row into being.
        put(QStringLiteral("DESCRIPT.ION"), "readme.txt Read me first\r\n\"Long name.txt\" Blanks in it\r\n"
                                            "GONE.TXT Not on the disk\r\n");
        put(QStringLiteral("FILE_ID.DIZ"), "GAMES DISK 1\r\nThree games\r\n");
        // This archive has no FILE_ID.DIZ inside, so its note can come from the folder's
        // descript.ion alone, while DOOM.ZIP below gets its note from inside the archive.
        put(QStringLiteral("GAMES/TOOLS.ZIP"), craftZip({{"TOOLS.EXE", "exe", 0}}));
        put(QStringLiteral("GAMES/descript.ion"), "TOOLS.ZIP Tools\n");
        put(QStringLiteral("GAMES/FILE_ID.DIZ"), "Of the folder: no row to take it\r\n");
        put(QStringLiteral("GAMES/DOOM/FILE_ID.DIZ"), "DOOM v1.9\r\nshareware\r\n");
        // Packs the DOOM folder and then removes it, so that its FILE_ID.DIZ is left on the disk
        // only inside DOOM.ZIP. The step back with "cd .." comes first because the shell would
        // otherwise look for DOOM within itself.
        QVERIFY(shell(QStringLiteral("cd GAMES/DOOM && printf exe > DOOM.EXE && zip -q -X ../DOOM.ZIP FILE_ID.DIZ "
                                     "DOOM.EXE && cd .. && rm -r DOOM")));

        const qint64 disk = add(descriptions);
        QVERIFY(disk);
        // In the order logged: the files of GAMES come before those of the root. The side files
        // are rows like other files, but have no note of their own.
        QStringList expected{"A:\\GAMES\\descript.ion=",
                             "A:\\GAMES\\DOOM.ZIP=DOOM v1.9\nshareware",
                             "A:\\GAMES\\FILE_ID.DIZ=",
                             "A:\\GAMES\\TOOLS.ZIP=Tools",
                             "A:\\DESCRIPT.ION=",
                             "A:\\FILE_ID.DIZ=",
                             "A:\\Long name.txt=Blanks in it",
                             "A:\\PLAIN.TXT=",
                             "A:\\README.TXT=Read me first"};
        if (!descriptions) {
            // The dot has to match line feeds too: DOOM.ZIP's note has two lines, and without the
            // option the pattern would not match that entry at all, leaving its note in the
            // expected list. With it, the entry becomes "A:\GAMES\DOOM.ZIP=".
            static const QRegularExpression note(QStringLiteral("=.*$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
            expected.replaceInStrings(note, QStringLiteral("="));
        }
        QCOMPARE(notes(disk), expected);
        QCOMPARE(diskNote(disk), descriptions ? QStringLiteral("GAMES DISK 1\nThree games") : QString());
        QVERIFY(m_messages.shown().isEmpty());
    }

    // Each format libarchive unpacks gives its FILE_ID.DIZ, found at the top of the archive in any
    // case; one in a folder of the archive, or none, gives nothing, and so does an archive that
    // cannot be read: nothing is shown for it.
    void add_archivesFileIdDiz_data()
    {
        // Each command runs inside PACK, which holds PROG.EXE and FILE_ID.DIZ, and must leave its
        // archive one level up under the name in the first column, with no other file beside it.
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("note");
        QTest::newRow("zip") << "A.ZIP"
                             << "zip -q -X ../A.ZIP FILE_ID.DIZ PROG.EXE"
                             << "The program";
        QTest::newRow("zip, lower case") << "A.ZIP"
                                         << "mv FILE_ID.DIZ file_id.diz && zip -q ../A.ZIP *"
                                         << "The program";
        // Two hundred equal lines, 2400 bytes, give the packer something to deflate, so the note
        // has to be unpacked and not just copied out. The last line feed is trimmed, hence a plain
        // join.
        QTest::newRow("zip, deflated") << "A.ZIP"
                                       << "yes The program | head -200 > FILE_ID.DIZ && zip -q -9 ../A.ZIP *"
                                       << QStringList(200, QStringLiteral("The program")).join(QLatin1Char('\n'));
        QTest::newRow("tar.gz") << "A.TGZ"
                                << "bsdtar -czf ../A.TGZ PROG.EXE FILE_ID.DIZ"
                                << "The program";
        QTest::newRow("7z") << "A.7Z"
                            << "7z a -bd -bso0 ../A.7Z PROG.EXE FILE_ID.DIZ"
                            << "The program";
        QTest::newRow("lzh") << "A.LZH"
                             << "lha aq ../A.LZH PROG.EXE FILE_ID.DIZ"
                             << "The program";
        QTest::newRow("tar.gz, zeros for a FILE_ID.DIZ")
            << "A.TGZ"
            << "head -c 1048576 /dev/zero > FILE_ID.DIZ && bsdtar -czf ../A.TGZ FILE_ID.DIZ PROG.EXE"
            << "";
        // Found among the first entries only, but anywhere in a ZIP, whose directory passes none
        // of them by unpacking it.
        const QString forty = QStringLiteral("for i in $(seq 40); do echo $i > F$i; done && ");
        // Zeros pack down to a few kilobytes, so the row tests the amount that must be unpacked to
        // get past BIG.BIN, not the size of the archive.
        const QString big = QStringLiteral("head -c 8388608 /dev/zero > BIG.BIN && ");
        QTest::newRow("tar.gz, after 8 MiB") << "A.TGZ" << big + "bsdtar -czf ../A.TGZ BIG.BIN PROG.EXE FILE_ID.DIZ"
                                             << "";
        QTest::newRow("tar.gz, after 40 entries") << "A.TGZ" << forty + "bsdtar -czf ../A.TGZ F* PROG.EXE FILE_ID.DIZ"
                                                  << "";
        // Both obstacles at once, and yet the note is found, since a ZIP's directory leads
        // straight to the entry.
        QTest::newRow("zip, after 8 MiB and 40 entries")
            << "A.ZIP" << big + forty + "zip -q ../A.ZIP BIG.BIN F* PROG.EXE FILE_ID.DIZ"
            << "The program";
        QTest::newRow("in a folder of the archive")
            << "A.ZIP"
            << "mkdir SUB && mv FILE_ID.DIZ SUB/ && zip -q -r ../A.ZIP SUB PROG.EXE"
            << "";
        QTest::newRow("none") << "A.ZIP"
                              << "zip -q ../A.ZIP PROG.EXE"
                              << "";
        // Keeps the first 60 bytes, which loses the directory at the end of the ZIP. The cut goes
        // through ../B because redirecting into the file being read would empty it first; the mv
        // also leaves no second file on the disk.
        QTest::newRow("damaged") << "A.ZIP"
                                 << "zip -q ../A.ZIP * && head -c 60 ../A.ZIP > ../B && mv ../B ../A.ZIP"
                                 << "";
    }

    void add_archivesFileIdDiz()
    {
        QFETCH(QString, archive);
        QFETCH(QString, command);
        put(QStringLiteral("PACK/PROG.EXE"), "program");
        put(QStringLiteral("PACK/FILE_ID.DIZ"), "The program\r\n");
        // PACK is removed once it is packed, so the archive is the disk's single file and the row
        // count below can be 1.
        QVERIFY(shell(QStringLiteral("cd PACK && ") + command + QStringLiteral(" && cd .. && rm -r PACK")));
        // Archives of 1 MiB and more are left out of the seeds, and one that cannot be opened is
        // passed over without failing the test.
        if (QFile packed(m_floppy + QLatin1Char('/') + archive);
            packed.size() < 1024 * 1024 && packed.open(QIODevice::ReadOnly)) {
            // Values 0 and 1 stand for the two text parsers, so formats are shifted by 2: a format
            // numbered 0 is written as byte 2. The name has to be one archiveFormatOfName knows,
            // since value() is taken unchecked.
            const QByteArray format(1, char(2 + int(archiveFormatOfName(archive).value())));
            writeFuzzSeed(format + packed.readAll(), archive);
        }
        const qint64 disk = add(true);
        QVERIFY(disk);
        const QList<FileRecord> files = m_catalog->files(disk, FileOrder::Natural);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.constFirst().FileName, archive);
        QTEST(files.constFirst().FileDesc, "note");
        QVERIFY(m_messages.shown().isEmpty());
    }

    // A side file that is a FIFO is never opened (the open would wait for a writer for ever):
    // the add and the update go on without its notes, and the FIFO is no file of the disk.
    void sideFileThatIsAFifo_isNotOpened_data()
    {
        QTest::addColumn<QString>("fifo");
        QTest::newRow("DESCRIPT.ION in the root") << "DESCRIPT.ION";
        QTest::newRow("FILE_ID.DIZ in the root") << "FILE_ID.DIZ";
        QTest::newRow("descript.ion in a folder") << "GAMES/descript.ion";
    }

    void sideFileThatIsAFifo_isNotOpened()
    {
        QFETCH(QString, fifo);
        put(QStringLiteral("GAMES/DOOM.EXE"), "doom");
        put(QStringLiteral("README.TXT"), "readme");
        // mkfifo does not make folders, so for GAMES/descript.ion the put() of GAMES/DOOM.EXE
        // above has to come first. It returns 0 on success.
        QCOMPARE(mkfifo(QFile::encodeName(m_floppy + QLatin1Char('/') + fifo).constData(), 0600), 0);
        const QStringList files{"A:\\GAMES\\DOOM.EXE=", "A:\\README.TXT="};
        // Lives to the end of the test, so it covers the update as well as the add; either of them
        // could otherwise hang the whole run on the FIFO.
        const Watchdog guard("The add and the update");
        const qint64 disk = add(true);
        QVERIFY(disk);
        QCOMPARE(notes(disk), files);
        LoggingContext updating = context();
        // The last argument turns the descriptions on, so the update has reason to look for the
        // side files too. The casts to int let QCOMPARE print both values when they differ.
        QCOMPARE(int(applyUpdate(updating, disk, false, true)), int(UpdateOutcome::Updated));
        QCOMPARE(notes(disk), files);
        QVERIFY(m_messages.shown().isEmpty());
    }

    // A FILE_ID.DIZ of 2 GB that is its text and then a hole: only its start is read, and the
    // zeros after the text are none of the disk's note.
    void add_sparseFileIdDiz_givesItsText()
    {
        put(QStringLiteral("FILE_ID.DIZ"), "GAMES DISK 1\r\n");
        // Growing a file this way fills it with zeros and, on file systems with holes, takes next
        // to no space. The shift is done in qint64 because 2 << 30 is 2147483648, one more than a
        // 32-bit int can hold.
        QVERIFY(QFile::resize(m_floppy + QStringLiteral("/FILE_ID.DIZ"), qint64(2) << 30));
        const qint64 disk = add(true);
        QVERIFY(disk);
        QCOMPARE(diskNote(disk), QStringLiteral("GAMES DISK 1"));
    }

    // DOS marks a DESCRIPT.ION hidden, so the walk lists it as no file: it is read all the same.
    void add_readsAHiddenDescriptIonOfAnImage()
    {
        const QString image = m_dir.filePath(QStringLiteral("hidden.img"));
        put(QStringLiteral("DESCRIPT.ION"), "GAME.EXE The game\r\n");
        put(QStringLiteral("GAME.EXE"), "game");
        const QString descriptIon = m_floppy + QStringLiteral("/DESCRIPT.ION");
        // The order matters: mformat creates the 1440 K image, mcopy fills it, and mattrib can set
        // the hidden flag only on a file that is already there. The image lies outside the floppy
        // folder, so it is no file of the disk.
        if (!DiskImages::buildImage(image, {{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"),
                                             QStringLiteral("1440"), QStringLiteral("-i"), image, QStringLiteral("::")},
                                            {QStringLiteral("mcopy"), QStringLiteral("-i"), image, descriptIon,
                                             m_floppy + QStringLiteral("/GAME.EXE"), QStringLiteral("::")},
                                            {QStringLiteral("mattrib"), QStringLiteral("-i"), image,
                                             QStringLiteral("+h"), QStringLiteral("::DESCRIPT.ION")}})) {
            QSKIP("mtools is not available");
        }
        // Puts the image in place of the folder in drive 1. The path is captured by value and the
        // image opened anew on each call; init() sets up new drives, so this lasts for this test
        // alone.
        m_drives.drive(1).openMedium = [image] { return std::move(openFatImage(image).value().medium); };
        const qint64 disk = add(true);
        QVERIFY(disk);
        // DESCRIPT.ION has no row here, unlike in the folder tests, because it is hidden; its note
        // for GAME.EXE arrives even so.
        QCOMPARE(notes(disk), QStringList({"A:\\GAME.EXE=The game"}));
    }

    // An update gives the descriptions to the rows without a note, old and new; a note the user
    // typed stays, whatever the disk says now.
    void update_keepsATypedNote()
    {
        // Three files that start with the same note from the disk and then part ways: one note is
        // typed over, one is cleared, one is left as it came.
        put(QStringLiteral("TYPED.TXT"), "typed");
        put(QStringLiteral("CLEARED.TXT"), "cleared");
        put(QStringLiteral("KEPT.TXT"), "kept");
        put(QStringLiteral("DESCRIPT.ION"), "TYPED.TXT Old\r\nCLEARED.TXT Old\r\nKEPT.TXT Old\r\n");
        const qint64 disk = add(true);
        QVERIFY(disk);
        QCOMPARE(notes(disk),
                 QStringList({"A:\\CLEARED.TXT=Old", "A:\\DESCRIPT.ION=", "A:\\KEPT.TXT=Old", "A:\\TYPED.TXT=Old"}));
        // Looks the row up afresh on every call and gives 0 for an unknown name. That 0 is written
        // as qint64 because all returns of a lambda without a stated type must agree.
        const auto rowOf = [&](const QString &name) {
            for (const FileRecord &file : m_catalog->files(disk, FileOrder::Natural)) {
                if (file.FileName == name) {
                    return file.FileID;
                }
            }
            return qint64(0);
        };
        m_catalog->setFileDescription(rowOf(QStringLiteral("TYPED.TXT")), QStringLiteral("My own words"));
        m_catalog->setFileDescription(rowOf(QStringLiteral("CLEARED.TXT")), QString());

        put(QStringLiteral("NEW.TXT"), "new");
        // Grows from 5 to 18 bytes, so the update has a changed file to log, and the typed note
        // must outlast that change as well.
        put(QStringLiteral("TYPED.TXT"), "typed, and changed");
        put(QStringLiteral("DESCRIPT.ION"), "TYPED.TXT New\r\nCLEARED.TXT New\r\nKEPT.TXT New\r\nNEW.TXT New\r\n");
        LoggingContext updating = context();
        QCOMPARE(int(applyUpdate(updating, disk, false, true)), int(UpdateOutcome::Updated));
        // KEPT.TXT still says Old although the disk now says New: a note once taken from the disk
        // is kept like a typed one, and only empty ones are filled. NEW.TXT stands last because
        // its row was added by the update.
        QCOMPARE(notes(disk), QStringList({"A:\\CLEARED.TXT=New", "A:\\DESCRIPT.ION=", "A:\\KEPT.TXT=Old",
                                           "A:\\TYPED.TXT=My own words", "A:\\NEW.TXT=New"}));

        // Turned off, an update takes nothing.
        m_catalog->setFileDescription(rowOf(QStringLiteral("CLEARED.TXT")), QString());
        // DESCRIPT.ION still offers "New" for the cleared row, so its staying empty comes from the
        // last argument being false. CLEARED.TXT is the first row logged, which the check below
        // relies on.
        QCOMPARE(int(applyUpdate(updating, disk, false, false)), int(UpdateOutcome::Updated));
        QCOMPARE(notes(disk).constFirst(), QStringLiteral("A:\\CLEARED.TXT="));
    }
};

// Runs without a GUI application, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDiskDescriptions)
#include "tst_diskdescriptions.moc"
