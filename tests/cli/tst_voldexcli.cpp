// voldex-cli run as a program: a fresh home folder, no display, real folders and images.

#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "media/fat/fatimage.h"
#include "media/systemdrives.h"
#include "platform/countformat.h"
#include "platform/nativename.h"
#include "support/catalogfixtures.h"
#include "support/clirunner.h"
#include "support/csvreader.h"
#include "support/rarfixture.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <tuple>
#include <vector>

using Result = CliResult;

// Runs the command-line program as a child process and checks its exit status, standard output and
// standard error, then reads the catalog file directly to see what was really stored. init() gives
// each test a home folder and a sample diskette folder; the run() overloads start the program
// against that home, and several tests also open the catalog in process to prepare notes or
// compare rows. Disk IDs are expected to count from 1, so a test relies on the order of its own
// adds. The tests expect status 0 for success, 1 for a command that was refused, partly failed or
// found nothing, and 2 for wrong arguments.
class TestVoldexCli : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole test object and is removed when the object is
    // destroyed. Tests keep apart by building their paths under testCaseName(), so a new test
    // should do the same rather than write straight into this folder.
    QTemporaryDir m_dir;
    // init() sets this path but does not create the folder. Tests must not assume that a catalog
    // exists there before the first add.
    QString m_home;
    QString m_medium;

    Result run(const QStringList &arguments) { return runVoldexCli(m_home, arguments); }
    // This overload takes raw bytes for arguments that are not valid UTF-8, which a QString could
    // not carry to the child process unchanged. pathsThatAreNotUtf8() depends on it.
    Result run(const QList<QByteArray> &arguments) { return runVoldexCli(m_home, arguments); }

    // The catalog the program uses when no --catalog option is given. Tests that pass the option
    // have to read their own path instead.
    QString catalogPath() const { return m_home + QStringLiteral("/voldex.mdb"); }

    // A diskette in a folder: a file in the root, a folder with an archive of two entries, each
    // with a CRC of its own.
    void makeMedium(const QString &folder)
    {
        // The time is chosen to survive the DOS formats, which store seconds in steps of two: 8 is
        // even, so it comes back as 8. An odd second would come back changed from an archive
        // entry.
        const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 8));
        writeMediumFile(folder + QStringLiteral("/README.TXT"), "readme", stamp);
        // The last value of each entry is its CRC, given outright. duplicates() expects the same
        // two values in its CRC column, and the leading zero of 0BADF00D shows that the column is
        // padded to eight digits.
        writeMediumFile(
            folder + QStringLiteral("/GAMES/DOOM.ZIP"),
            craftZip({{"DOOM.EXE", "exe", 0, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, {}, 0, {}, 0x0BADF00D},
                      {"DOOM.WAD", "wad data", 0, dosDate(1998, 3, 7), dosTime(14, 7, 8), {}, {}, 0, {}, 0xC0FFEE00}}),
            stamp);
    }

    // Adds without --zip, so the archive is logged as a file but its entries are not; tests that
    // need entries run the add themselves. A failed check in here returns from this helper alone:
    // the failure is recorded, but the calling test goes on.
    void addMedium(const QString &name)
    {
        const Result added = run({QStringLiteral("add"), name, QStringLiteral("--medium"), m_medium});
        QCOMPARE(added.status, 0);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The tests expect the first disk they add to get ID 1, so the home has to hold no catalog
        // from an earlier test. Both paths are therefore built from the test's own name.
        m_home = m_dir.filePath(testCaseName() + QStringLiteral("/home"));
        m_medium = m_dir.filePath(testCaseName() + QStringLiteral("/floppy"));
        makeMedium(m_medium);
    }

    void doesNotLinkWidgets()
    {
        QProcess ldd;
        // ldd also lists libraries that are pulled in by other libraries, so an indirect link to
        // Widgets or Gui is caught as well as a direct one.
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(VOLDEX_CLI)});
        if (!ldd.waitForFinished() || ldd.exitCode() != 0) {
            QSKIP("ldd is not available");
        }
        const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
        // The two libraries that must be there are checked first. They prove that the output
        // really is a library list, without which the two absence checks below would pass on empty
        // text.
        QVERIFY(libraries.contains(QLatin1String("libQt6Core")));
        QVERIFY(libraries.contains(QLatin1String("libQt6Sql")));
        QVERIFY2(!libraries.contains(QLatin1String("libQt6Widgets")), qPrintable(libraries));
        QVERIFY2(!libraries.contains(QLatin1String("libQt6Gui")), qPrintable(libraries));
    }

    // The rows a command-line add writes are those the windows' add flow writes for the same
    // diskette; files and entries show them as the grids do.
    void addFromFolder()
    {
        const Result added = run({QStringLiteral("add"), QStringLiteral("Games 1"), QStringLiteral("--medium"),
                                  m_medium, QStringLiteral("--zip")});
        QCOMPARE(added.status, 0);
        QCOMPARE(added.out, QStringLiteral("1\tGames 1\n"));
        QCOMPARE(added.err, QString());

        // A second catalog, filled in this process by the add flow the windows use, is the
        // reference. Comparing all its rows with the program's catches a difference in any table,
        // not just in the columns the listings show.
        const QString other = m_dir.filePath(testCaseName() + QStringLiteral("/inprocess.mdb"));
        {
            // The inner block closes this catalog before dumpRows() opens the same file further
            // down.
            std::unique_ptr<Catalog> catalog = Catalog::create(other);
            SystemDrives drives(m_dir.filePath(QStringLiteral("none.ini")), openFatImage);
            drives.setEntry(1, m_medium);
            ScriptedMessageBox messages;
            LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
            QVERIFY(addDiskToCatalog(context, QStringLiteral("Games 1"), true));
        }
        // The free space of the folder's file system moves as the catalogs are written.
        const auto withoutSpace = [](QStringList rows) {
            for (QString &row : rows) {
                if (row.startsWith(QLatin1String("DISKS|"))) {
                    QStringList fields = row.split(u'|');
                    // Splitting "DISKS|..." puts the table name at index 0, so index 5 is the
                    // fifth value of the row. It is masked on both sides of the comparison. A new
                    // column ahead of it, or a disk name with a bar in it, would shift the index.
                    fields[5] = QStringLiteral("?");
                    row = fields.join(u'|');
                }
            }
            return rows;
        };
        const QStringList rows = withoutSpace(dumpRows(catalogPath()));
        QCOMPARE(rows, withoutSpace(dumpRows(other)));
        // Equal rows alone would also pass if neither flow had read the archive. The count makes
        // sure that both entries of DOOM.ZIP were recorded.
        QCOMPARE(rows.filter(QStringLiteral("ZipInfo|")).size(), 2);

        const Result files = run({QStringLiteral("files"), QStringLiteral("Games 1")});
        QCOMPARE(files.status, 0);
        // The size of DOOM.ZIP depends on how craftZip() lays the file out, so the expected line
        // borrows everything from the fourth column on from the output itself. Path, date and time
        // are still checked. README.TXT has a known size, the 6 bytes of "readme".
        QCOMPARE(linesOf(files.out), QStringList({QStringLiteral("File\tFile Date\tFile Time\tFile Size"),
                                                  QStringLiteral("A:\\GAMES\\DOOM.ZIP\t07-Mar-98\t2:07 PM") +
                                                      linesOf(files.out).value(1).section(u'\t', 3).prepend(u'\t'),
                                                  QStringLiteral("A:\\README.TXT\t07-Mar-98\t2:07 PM\t6")}));
        // The disk is given by its ID and the archive in lower case, although the file is
        // DOOM.ZIP, so the lookup has to ignore case.
        const Result entries = run({QStringLiteral("entries"), QStringLiteral("1"), QStringLiteral("doom.zip")});
        QCOMPARE(entries.status, 0);
        const QStringList entryLines = linesOf(entries.out);
        QCOMPARE(entryLines.size(), 3);
        QVERIFY(entryLines.at(0).startsWith(QLatin1String("File Name\tFile Date\tFile Time\t")));
        // "wad data" is 8 bytes and is stored unpacked, so the compressed and the uncompressed
        // size are both 8. The time shows seconds here, unlike the files listing, which stops at
        // the minute.
        QVERIFY2(entryLines.at(2).startsWith(QLatin1String("doom.wad\t03/07/98\t14:07:08\t8\t8\t")),
                 qPrintable(entryLines.at(2)));
    }

    // A diskette holding one archive of each format, added with --zip: every entry of each is
    // recorded, under its short name, with the archive's date and time, its sizes and its method
    // in the format's terms. The archives are made by the era's tools (RAR, which has none among
    // free software, byte-built) from two files, one that packs and one too short to.
    void addWithArchivesOfEveryFormat()
    {
        const QString floppy = m_dir.filePath(testCaseName() + QStringLiteral("/formats"));
        const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 8));
        writeMediumFile(floppy + QStringLiteral("/SRC/ONE.TXT"), "one one one one one one", stamp);
        writeMediumFile(floppy + QStringLiteral("/SRC/TWO.TXT"), "two", stamp);
        QProcess make;
        make.setWorkingDirectory(floppy + QStringLiteral("/SRC"));
        // The shell starts inside SRC so that the archives hold bare names without a folder. "set
        // -e" stops at the first tool that fails or is absent, which the exit code below then
        // reports. SRC is removed at the end, after stepping out of it, so that the medium holds
        // nothing but the archives.
        make.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral(
                        "set -e; f='ONE.TXT TWO.TXT'; zip -q ../A.ZIP $f; lha a ../A.LZH $f >/dev/null;"
                        " arj a ../A.ARJ $f >/dev/null; arc a ../A.ARC $f >/dev/null; gcab -c ../A.CAB $f;"
                        " 7z a ../A.7Z $f >/dev/null; tar cf ../A.TAR $f; tar czf ../A.TGZ $f; cd .. && rm -r SRC")});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        const RarFiles rarFiles{{"ONE.TXT", "one one one one one one"}, {"TWO.TXT", "two"}};
        // A DOS stamp has the date in the high 16 bits and the time in the low 16. For 7 March
        // 1998 the date is 18 << 9 | 3 << 5 | 7 = 0x2467, for 14:07:08 the time is 14 << 11 | 7 <<
        // 5 | 4 = 0x70E4, together 0x246770E4. The RAR 5 archive below takes seconds since the
        // epoch instead.
        const quint32 dosStamp = quint32(dosDate(1998, 3, 7)) << 16 | dosTime(14, 7, 8);
        writeMediumFile(floppy + QStringLiteral("/A.RAR"), rar4Archive(rarFiles, dosStamp), stamp);
        writeMediumFile(floppy + QStringLiteral("/B.RAR"), rar5Archive(rarFiles, quint32(stamp.toSecsSinceEpoch())),
                        stamp);
        const Result added = run({QStringLiteral("add"), QStringLiteral("Formats"), QStringLiteral("--medium"), floppy,
                                  QStringLiteral("--zip")});
        QCOMPARE(added.status, 0);
        QCOMPARE(added.err, QString());

        // Each archive's entries: name, compressed size, uncompressed size and method. The 23
        // bytes of ONE.TXT pack to 15 by LZH's, ARJ's and ARC's methods; a CAB's folder and a
        // solid 7z block give their packed size on their first entry; a TGZ is packed as a whole.
        const QList<std::pair<const char *, QStringList>> archives{
            {"a.zip", {"one.txt 8 23 Deflated", "two.txt 3 3 None"}},
            {"a.lzh", {"one.txt 15 23 -lh5-", "two.txt 3 3 -lh0-"}},
            {"a.arj", {"one.txt 15 23 Method 1", "two.txt 3 3 Stored"}},
            {"a.arc", {"one.txt 15 23 Crunched", "two.txt 3 3 Stored"}},
            {"a.cab", {"one.txt 26 23 None", "two.txt 0 3 None"}},
            {"a.7z", {"one.txt 22 23 LZMA2:12", "two.txt 0 3 LZMA2:12"}},
            {"a.rar", {"one.txt 23 23 m0:16", "two.txt 3 3 m0:16"}},
            {"b.rar", {"one.txt 23 23 v6:m0:128K", "two.txt 3 3 v6:m0:128K"}},
            {"a.tar", {"one.txt 23 23 Stored", "two.txt 3 3 Stored"}},
            {"a.tgz", {"one.txt 0 23 gzip", "two.txt 0 3 gzip"}},
        };
        for (const auto &[archive, expected] : archives) {
            const Result entries = run({QStringLiteral("entries"), QStringLiteral("1"), QLatin1String(archive)});
            QCOMPARE(entries.status, 0);
            const QStringList lines = linesOf(entries.out);
            const QStringList heading = lines.value(0).split(u'\t');
            // Cells are found by column heading, so the test does not depend on column order. A
            // heading that is absent gives index -1, for which value() returns an empty string,
            // and the comparison then fails instead of reading out of range.
            const auto cell = [&heading](const QStringList &cells, const char *name) {
                return cells.value(heading.indexOf(QLatin1String(name)));
            };
            QStringList seen;
            for (const QString &line : lines.mid(1)) {
                const QStringList cells = line.split(u'\t');
                // gcab writes the DOS fields in UTC, the others in local time.
                const QDateTime stored = QLatin1String(archive) == QLatin1String("a.cab") ? stamp.toUTC() : stamp;
                QCOMPARE(cell(cells, "File Date") + u' ' + cell(cells, "File Time"),
                         stored.toString(QStringLiteral("MM/dd/yy HH:mm:ss")));
                seen.append(QStringList{cell(cells, "File Name"), cell(cells, "Compressed Size (Bytes)"),
                                        cell(cells, "Uncompressed Size (Bytes)"), cell(cells, "Compression Method")}
                                .join(u' '));
            }
            // Sorting makes the result independent of the order in which a format lists its
            // entries. The expected lists have to be written in sorted order for the same reason.
            seen.sort();
            QVERIFY2(seen == expected, qPrintable(QLatin1String(archive) + u' ' + entries.out));
        }
    }

    void addImages_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("names");
        // By default a disk is named after the volume label, and an image without one falls back
        // to its file name without the extension. With "--name-from file" the label is passed
        // over, so the same image becomes "labelled" instead of "GAMES 1".
        QTest::newRow("label") << QStringList() << QStringList{QStringLiteral("GAMES 1"), QStringLiteral("plain")};
        QTest::newRow("file") << QStringList{QStringLiteral("--name-from"), QStringLiteral("file")}
                              << QStringList{QStringLiteral("labelled"), QStringLiteral("plain")};
    }

    // One disk per good image, one line per image, a bad image reported and gone past.
    void addImages()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, names);
        const QString folder = m_dir.filePath(testCaseName() + QStringLiteral("/images"));
        QVERIFY(QDir().mkpath(folder));
        const QString labelled = folder + QStringLiteral("/labelled.img");
        const QString plain = folder + QStringLiteral("/plain.img");
        const QString bad = folder + QStringLiteral("/bad.img");
        const QString readme = m_medium + QStringLiteral("/README.TXT");
        // The first word of each list is the program and the rest are its arguments. The order
        // matters, since mcopy needs the image that mformat has just created. "::" is how mtools
        // names the image given with -i.
        for (const QStringList &command :
             {QStringList{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("1440"),
                          QStringLiteral("-v"), QStringLiteral("GAMES 1"), QStringLiteral("-i"), labelled,
                          QStringLiteral("::")},
              QStringList{QStringLiteral("mcopy"), QStringLiteral("-i"), labelled, readme, QStringLiteral("::")},
              QStringList{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("720"),
                          QStringLiteral("-i"), plain, QStringLiteral("::")}}) {
            // execute() returns a negative number when the program cannot be started, so an absent
            // mtools lands here as well as a failing one, and the test is skipped rather than
            // failed.
            if (QProcess::execute(command.first(), command.mid(1)) != 0) {
                QSKIP("mtools is not available");
            }
        }
        writeMediumFile(bad, QByteArray(4096, 'x'));

        // The bad image stands between the two good ones, so "plain" can only be added if the
        // command goes on after the failure. It gets ID 2, which shows that the failed image used
        // up no number.
        const Result result =
            run(QStringList{QStringLiteral("add-images")} + options + QStringList{labelled, bad, plain});
        // One bad image is enough for status 1, even though the other two were added and stay in
        // the catalog.
        QCOMPARE(result.status, 1);
        QCOMPARE(linesOf(result.out), QStringList({labelled + QStringLiteral("\t1\t") + names.at(0),
                                                   plain + QStringLiteral("\t2\t") + names.at(1)}));
        const QStringList errors = linesOf(result.err);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(bad + QStringLiteral(": ")), qPrintable(result.err));

        const Result files = run({QStringLiteral("files"), QStringLiteral("1")});
        // The heading and README.TXT, the one file that was copied into the labelled image.
        QCOMPARE(linesOf(files.out).size(), 2);
        QVERIFY(files.out.contains(QLatin1String("A:\\README.TXT\t")));
    }

    // A dump added as an image records what it says of itself, and the file on its bad sector is
    // the one --damaged lists.
    void addImages_ofADumpWithABadSector()
    {
        const QString folder = m_dir.filePath(testCaseName() + QStringLiteral("/images"));
        QVERIFY(QDir().mkpath(folder));
        const QString raw = folder + QStringLiteral("/raw.img");
        const QString dump = folder + QStringLiteral("/dump.imd");
        // 1024 bytes fill exactly two sectors of 512. Having two lets one be marked bad while the
        // other stays good, and a single repeated byte makes the dump store each of them in the
        // short form that is searched for below.
        writeMediumFile(folder + QStringLiteral("/BAD.DAT"), QByteArray(1024, 'Q'));
        for (const QStringList &command :
             {QStringList{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("720"),
                          QStringLiteral("-i"), raw, QStringLiteral("::")},
              QStringList{QStringLiteral("mcopy"), QStringLiteral("-i"), raw, m_medium + QStringLiteral("/README.TXT"),
                          folder + QStringLiteral("/BAD.DAT"), QStringLiteral("::")},
              QStringList{QStringLiteral("dsktrans"), QStringLiteral("-itype"), QStringLiteral("raw"),
                          QStringLiteral("-otype"), QStringLiteral("imd"), raw, dump}}) {
            QProcess tool;
            tool.start(command.first(), command.mid(1));
            QVERIFY2(tool.waitForFinished(60000) && tool.exitCode() == 0, qPrintable(command.join(u' ')));
        }
        // BAD.DAT's two sectors, each one fill byte (type 2): the first read with a data error
        // (type 6).
        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // "\x02Q" works because Q is not a hexadecimal digit; a fill letter from A to F would be
        // swallowed by the escape.
        const qsizetype at = bytes.indexOf(QByteArray("\x02Q\x02Q"));
        // The pattern has to occur exactly once. A second match could mean that the byte changed
        // next belongs to something other than BAD.DAT's first sector.
        QVERIFY(at > 0 && bytes.indexOf(QByteArray("\x02Q\x02Q"), at + 1) < 0);
        // Only the record type changes and the data keeps its length, so the rest of the dump
        // stays in place and can be written back over itself without truncating the file.
        bytes[at] = 6;
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();

        // Status 0 is expected although the dump has an unreadable sector: that is a fact to
        // record about the diskette, not a failure to add it.
        QCOMPARE(
            run({QStringLiteral("add-images"), QStringLiteral("--name-from"), QStringLiteral("file"), dump}).status, 0);
        // The JSON form is an array with one object a disk, keyed by the column headings. The
        // values are compared as strings; toString() gives an empty string for a key that is
        // absent or a value of another type.
        const QJsonArray disks =
            QJsonDocument::fromJson(
                run({QStringLiteral("disks"), QStringLiteral("--format"), QStringLiteral("json")}).out.toUtf8())
                .array();
        QCOMPARE(disks.size(), 1);
        const QJsonObject disk = disks.at(0).toObject();
        // The text includes the version of LibDsk that wrote the dump, so this line follows the
        // installed dsktrans.
        QCOMPARE(disk.value(QLatin1String("Container")).toString(), QStringLiteral("ImageDisk LibDsk 1.5.9"));
        QCOMPARE(disk.value(QLatin1String("Geometry")).toString(), QStringLiteral("80 x 2 x 9 x 512, MFM, 250 kbit/s"));
        // 80 cylinders x 2 heads x 9 sectors make 1440 sectors. One was marked as a data error,
        // which leaves 1439 good and 1 with an error. The capacity still counts all of them: 1440
        // x 512 bytes = 720 KB.
        QCOMPARE(disk.value(QLatin1String("Sectors Good")).toString(), QStringLiteral("1439"));
        QCOMPARE(disk.value(QLatin1String("CRC Errors")).toString(), QStringLiteral("1"));
        QCOMPARE(disk.value(QLatin1String("Missing")).toString(), QStringLiteral("0"));
        QCOMPARE(disk.value(QLatin1String("Capacity")).toString(), QStringLiteral("720 KB"));

        const Result all = run({QStringLiteral("files"), QStringLiteral("1")});
        QCOMPARE(linesOf(all.out).size(), 3); // the headings, README.TXT, BAD.DAT
        const Result damaged = run({QStringLiteral("files"), QStringLiteral("1"), QStringLiteral("--damaged")});
        QCOMPARE(damaged.status, 0);
        const QStringList lines = linesOf(damaged.out);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(1).startsWith(QLatin1String("A:\\BAD.DAT\t")), qPrintable(damaged.out));
        // The last column of a file's line is its number of bad sectors: 1 of the two that BAD.DAT
        // occupies.
        QVERIFY2(lines.at(1).endsWith(QLatin1String("\t1")), qPrintable(damaged.out));
    }

    // A preservation set's zip of several images adds one disk an image, named after the archive
    // and the image; its other files are gone past.
    void addImages_ofASetOfImages()
    {
        const QString folder = m_dir.filePath(testCaseName() + QStringLiteral("/set"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/disks")));
        const QString first = folder + QStringLiteral("/disks/game1.img");
        const QString second = folder + QStringLiteral("/disks/game2.imd");
        const QString set = folder + QStringLiteral("/SET.ZIP");
        writeMediumFile(folder + QStringLiteral("/disks/README.TXT"), "two disks");
        for (const QStringList &command :
             {QStringList{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("720"),
                          QStringLiteral("-i"), first, QStringLiteral("::")},
              QStringList{QStringLiteral("mcopy"), QStringLiteral("-i"), first,
                          m_medium + QStringLiteral("/README.TXT"), QStringLiteral("::")},
              QStringList{QStringLiteral("dsktrans"), QStringLiteral("-itype"), QStringLiteral("raw"),
                          QStringLiteral("-otype"), QStringLiteral("imd"), first, second},
              QStringList{QStringLiteral("zip"), QStringLiteral("-q"), set, QStringLiteral("disks/README.TXT"),
                          QStringLiteral("disks/game1.img"), QStringLiteral("disks/game2.imd")}}) {
            QProcess tool;
            // zip is given names relative to this folder and stores them as given, which is why
            // "disks/" appears in the disk names expected below.
            tool.setWorkingDirectory(folder);
            tool.start(command.first(), command.mid(1));
            QVERIFY2(tool.waitForFinished(60000) && tool.exitCode() == 0, qPrintable(command.join(u' ')));
        }
        // Status 0 is expected here, while addImages() expects 1 for a bad image: a file inside a
        // set that is no image is mentioned on standard error and skipped, but an image named on
        // the command line has to be readable.
        const Result result = run({QStringLiteral("add-images"), set});
        QCOMPARE(result.status, 0);
        // The first field says what was read and the last what the disk is called. They are equal
        // because the images have no label and "SET.ZIP: disks/game1.img" is 24 characters, one
        // below the 25 a disk name can hold.
        QCOMPARE(linesOf(result.out),
                 (QStringList{QStringLiteral("SET.ZIP: disks/game1.img\t1\tSET.ZIP: disks/game1.img"),
                              QStringLiteral("SET.ZIP: disks/game2.imd\t2\tSET.ZIP: disks/game2.imd")}));
        QVERIFY2(result.err.contains(QLatin1String("SET.ZIP: disks/README.TXT is no disk image; skipped.")),
                 qPrintable(result.err));
        const QJsonArray disks =
            QJsonDocument::fromJson(
                run({QStringLiteral("disks"), QStringLiteral("--format"), QStringLiteral("json")}).out.toUtf8())
                .array();
        QCOMPARE(disks.size(), 2);
        // The raw image describes nothing about itself, so its Container is empty, while the dump
        // made from it tells which program wrote it. Both hold the same README.TXT.
        QCOMPARE(disks.at(0).toObject().value(QLatin1String("Container")).toString(), QString());
        QCOMPARE(disks.at(1).toObject().value(QLatin1String("Container")).toString(),
                 QStringLiteral("ImageDisk LibDsk 1.5.9"));
        for (const QString id : {"1", "2"}) {
            QVERIFY(run({QStringLiteral("files"), id}).out.contains(QLatin1String("A:\\README.TXT\t")));
        }
    }

    void update()
    {
        addMedium(QStringLiteral("Games 1"));
        // One change of each kind: a new file, a file that grows from 6 to 18 bytes, and the
        // archive removed from its folder. The rows are saved after these changes to the medium
        // and before the first update, so they show the catalog as the add left it.
        writeMediumFile(m_medium + QStringLiteral("/NEW.TXT"), "new");
        writeMediumFile(m_medium + QStringLiteral("/README.TXT"), "readme, longer now");
        QVERIFY(QFile::remove(m_medium + QStringLiteral("/GAMES/DOOM.ZIP")));
        const QStringList before = dumpRows(catalogPath());

        // No terminal to ask on and no --yes: the differences are shown and nothing is changed.
        const QStringList command{QStringLiteral("update"), QStringLiteral("Games 1"), QStringLiteral("--medium"),
                                  m_medium};
        const Result refused = run(command);
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(QLatin1String("--yes")));
        QCOMPARE(dumpRows(catalogPath()), before);
        // Added and removed files are listed by bare name, a changed one by its full path. The
        // same list is expected before a refusal and before a real update.
        const QStringList differences{QStringLiteral("Change\tFile"), QStringLiteral("added\tNEW.TXT"),
                                      QStringLiteral("removed\tDOOM.ZIP"), QStringLiteral("changed\tA:\\README.TXT")};
        QCOMPARE(linesOf(refused.out), differences);

        // Updated: the differences, then the report of what changed.
        const Result updated = run(command + QStringList{QStringLiteral("--yes")});
        QCOMPARE(updated.status, 0);
        // The entry counts are all 0, although an archive was removed, because addMedium() does
        // not log archive entries.
        QCOMPARE(linesOf(updated.out),
                 differences +
                     QStringList({"Update of \"Games 1\"", "Files: 1 added, 1 removed, 1 changed, 0 unchanged",
                                  "Archive entries: 0 added, 0 removed, 0 changed, 0 unchanged", "",
                                  "Added files:", "  A:\\NEW.TXT", "", "Removed files:", "  A:\\GAMES\\DOOM.ZIP", "",
                                  "Changed files:", "  A:\\README.TXT"}));
        // README.TXT keeps its place in the listing with the new size 18, and the added NEW.TXT
        // comes last instead of being sorted in.
        const QStringList files = linesOf(run({QStringLiteral("files"), QStringLiteral("1")}).out);
        QCOMPARE(files.size(), 3);
        QVERIFY(files.at(1).startsWith(QLatin1String("A:\\README.TXT\t")));
        QVERIFY(files.at(1).endsWith(QLatin1String("\t18")));
        QVERIFY(files.at(2).startsWith(QLatin1String("A:\\NEW.TXT\t")));
    }

    // The notes of DESCRIPT.ION are taken unless --no-descriptions says not to, by add and update.
    void noDescriptions()
    {
        // Each line of DESCRIPT.ION is a file name, a space and the note. Searching for a word
        // from the note tells whether it was taken.
        writeMediumFile(m_medium + QStringLiteral("/DESCRIPT.ION"), "README.TXT The shareware release\r\n");
        addMedium(QStringLiteral("With"));
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Without"), QStringLiteral("--medium"), m_medium,
                      QStringLiteral("--no-descriptions")})
                     .status,
                 0);
        const QStringList search{QStringLiteral("search"), QStringLiteral("--note"), QStringLiteral("shareware")};
        const QString heading = QStringLiteral("Name\tWhere\tDisk or archive\tDisk ID");
        QCOMPARE(linesOf(run(search).out), QStringList({heading, QStringLiteral("README.TXT\ton disk\tWith\t1")}));

        const QStringList update{QStringLiteral("update"), QStringLiteral("Without"), QStringLiteral("--medium"),
                                 m_medium, QStringLiteral("--yes")};
        // The first update leaves the note out and the second, without the option, takes it. The
        // medium does not change between them, so the note has to be picked up for a file that is
        // otherwise unchanged.
        QCOMPARE(run(update + QStringList{QStringLiteral("--no-descriptions")}).status, 0);
        QCOMPARE(linesOf(run(search).out).size(), 2);
        QCOMPARE(run(update).status, 0);
        QCOMPARE(linesOf(run(search).out), QStringList({heading, QStringLiteral("README.TXT\ton disk\tWith\t1"),
                                                        QStringLiteral("README.TXT\ton disk\tWithout\t2")}));
    }

    // add --all-levels walks every folder level, and the disk keeps its depth: an update, which
    // takes no such option, walks as deep again; a disk added without it stays at the first level.
    void addAllLevels()
    {
        // The file lies three folders down. "Flat" is added from the same medium and has to miss
        // it, which shows that the default stops at the files directly inside a first-level
        // folder.
        writeMediumFile(m_medium + QStringLiteral("/GAMES/DOOM/WADS/DOOM1.WAD"), "wad");
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Deep"), QStringLiteral("--medium"), m_medium,
                      QStringLiteral("--all-levels")})
                     .status,
                 0);
        addMedium(QStringLiteral("Flat"));
        // Returns the first column of a disk's files listing without the heading, in the order
        // listed.
        const auto paths = [this](const QString &disk) {
            QStringList names;
            for (const QString &line : linesOf(run({QStringLiteral("files"), disk}).out).mid(1)) {
                names.append(line.section(u'\t', 0, 0));
            }
            return names;
        };
        QCOMPARE(paths(QStringLiteral("Deep")),
                 QStringList({"A:\\GAMES\\DOOM\\WADS\\DOOM1.WAD", "A:\\GAMES\\DOOM.ZIP", "A:\\README.TXT"}));
        QCOMPARE(paths(QStringLiteral("Flat")), QStringList({"A:\\GAMES\\DOOM.ZIP", "A:\\README.TXT"}));

        QVERIFY(QFile::remove(m_medium + QStringLiteral("/GAMES/DOOM/WADS/DOOM1.WAD")));
        // The contents stay "wad" and only the name differs, which has to be reported as one file
        // removed and one added. "Flat" never recorded this folder, so its update finds no
        // difference there.
        writeMediumFile(m_medium + QStringLiteral("/GAMES/DOOM/WADS/DOOM2.WAD"), "wad");
        for (const QString &disk : {QStringLiteral("Deep"), QStringLiteral("Flat")}) {
            const Result updated =
                run({QStringLiteral("update"), disk, QStringLiteral("--medium"), m_medium, QStringLiteral("--yes")});
            QCOMPARE(updated.status, 0);
            // The differences asked about, before the report of what the update changed.
            const QStringList lines = linesOf(updated.out);
            // Keeps the lines ahead of the report and, of those, the ones with a tab, which are
            // the heading and the differences. If no report line is found, indexOf() gives -1 and
            // mid() then returns the whole list, so the comparison also works for an update that
            // prints no report.
            QCOMPARE(lines.mid(0, lines.indexOf(QRegularExpression(QStringLiteral("^Update of "))))
                         .filter(QStringLiteral("\t")),
                     disk == QLatin1String("Deep")
                         ? QStringList({"Change\tFile", "added\tDOOM2.WAD", "removed\tDOOM1.WAD"})
                         : QStringList{"Change\tFile"});
        }
        QCOMPARE(paths(QStringLiteral("Deep")),
                 QStringList({"A:\\GAMES\\DOOM.ZIP", "A:\\README.TXT", "A:\\GAMES\\DOOM\\WADS\\DOOM2.WAD"}));
        QCOMPARE(paths(QStringLiteral("Flat")), QStringList({"A:\\GAMES\\DOOM.ZIP", "A:\\README.TXT"}));

        // A deep file on two disks is paired as any other, in its whole folder.
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Deep 2"), QStringLiteral("--medium"), m_medium,
                      QStringLiteral("--all-levels")})
                     .status,
                 0);
        // Reads as group 3, name, size 3, then disk ID and disk. The IDs are 1 and 3 because
        // "Flat" is disk 2 and does not hold the file. The two tabs at the end are the empty
        // archive and CRC columns.
        QCOMPARE(linesOf(run({QStringLiteral("duplicates")}).out).filter(QStringLiteral("DOOM2.WAD")),
                 QStringList({"3\tDOOM2.WAD\t3\t1\tDeep\tA:\\GAMES\\DOOM\\WADS\\\t\t",
                              "3\tDOOM2.WAD\t3\t3\tDeep 2\tA:\\GAMES\\DOOM\\WADS\\\t\t"}));
    }

    // The disk listing shows what the image said of itself; an update from another diskette is
    // refused, --yes or not, unless --force is given, and then records the new one's identity.
    void updateFromAnotherDiskette()
    {
        const QString folder = m_dir.filePath(testCaseName());
        const QString games1 = folder + QStringLiteral("/games1.img");
        const QString games2 = folder + QStringLiteral("/games2.img");
        for (const auto &[image, label, serial] :
             {std::tuple{games1, "GAMES1", "5E6F7A8B"}, std::tuple{games2, "GAMES2", "1A2B3C4D"}}) {
            // mkfs.fat -C creates the image itself and refuses a file that already exists, so any
            // earlier one is removed first.
            QFile::remove(image);
            QCOMPARE(QProcess::execute(QStringLiteral("mkfs.fat"),
                                       {QStringLiteral("-n"), QLatin1String(label), QStringLiteral("-i"),
                                        QLatin1String(serial), QStringLiteral("-C"), image, QStringLiteral("1440")}),
                     0);
        }
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Games"), QStringLiteral("--medium"), games1}).status, 0);
        const QStringList disks = linesOf(run({QStringLiteral("disks")}).out);
        QCOMPARE(disks.size(), 2);
        QVERIFY2(disks.at(0).contains(QLatin1String("\tVolume Label\tVolume Serial\t")), qPrintable(disks.at(0)));
        // A disk that is no dump has nothing in the dump's columns.
        QVERIFY2(disks.at(1).endsWith(QLatin1String("\tGAMES1\t5E6F-7A8B\t\t\t\t\t\t\t\t")), qPrintable(disks.at(1)));
        const QStringList before = dumpRows(catalogPath());

        const QStringList command{QStringLiteral("update"), QStringLiteral("Games"), QStringLiteral("--medium"), games2,
                                  QStringLiteral("--yes")};
        // The command already carries --yes, so it is the identity check that stops it. Standard
        // output stays empty, without even the list of differences, which means the check comes
        // before the comparison is shown.
        const Result refused = run(command);
        QCOMPARE(refused.status, 1);
        QCOMPARE(linesOf(refused.err),
                 QStringList{QStringLiteral("The diskette in A: is 'GAMES2' (1A2B-3C4D), not 'GAMES1' (5E6F-7A8B). "
                                            "Nothing was changed; give --force to update it anyway.")});
        QCOMPARE(refused.out, QString());
        QCOMPARE(dumpRows(catalogPath()), before);

        // Forcing the update also stores the new label and serial. The unchanged command, run
        // again without --force, is accepted just because the disk is now GAMES2.
        QCOMPARE(run(command + QStringList{QStringLiteral("--force")}).status, 0);
        QVERIFY(linesOf(run({QStringLiteral("disks")}).out).at(1).contains(QLatin1String("\tGAMES2\t1A2B-3C4D\t")));
        // The same diskette again: no refusal.
        QCOMPARE(run(command).status, 0);
        // A folder that tells no label or serial is not taken for the disk either.
        const QString plain = folder + QStringLiteral("/plain");
        QVERIFY(QDir().mkpath(plain));
        const QStringList fromFolder{QStringLiteral("update"), QStringLiteral("Games"), QStringLiteral("--medium"),
                                     plain, QStringLiteral("--yes")};
        // The rows are saved again here, since the forced update has changed them and the earlier
        // copy no longer describes the catalog.
        const QStringList updated = dumpRows(catalogPath());
        const Result untold = run(fromFolder);
        QCOMPARE(untold.status, 1);
        QCOMPARE(linesOf(untold.err),
                 QStringList{QStringLiteral("The diskette in A: has no label and no serial number; the disk's is "
                                            "'GAMES2' (1A2B-3C4D). Nothing was changed; give --force to update it "
                                            "anyway.")});
        QCOMPARE(dumpRows(catalogPath()), updated);
        QCOMPARE(run(fromFolder + QStringList{QStringLiteral("--force")}).status, 0);
    }

    // Delete asks as update does; a name two disks share is refused with their IDs.
    void deleteAndChoice()
    {
        // The three disks get IDs 1, 2 and 3, the first two under one name.
        addMedium(QStringLiteral("Same"));
        addMedium(QStringLiteral("Same"));
        addMedium(QStringLiteral("Other"));
        // --yes confirms a deletion but does not choose between disks, so the shared name is still
        // refused. The message gives the IDs, and the test then uses one of them.
        const Result ambiguous = run({QStringLiteral("delete"), QStringLiteral("Same"), QStringLiteral("--yes")});
        QCOMPARE(ambiguous.status, 1);
        QVERIFY2(ambiguous.err.contains(QLatin1String("(IDs 1, 2)")), qPrintable(ambiguous.err));
        const Result missing = run({QStringLiteral("files"), QStringLiteral("Nothing")});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains(QLatin1String("\"Nothing\"")));

        // Without --yes and with no terminal to ask on, nothing may be deleted. The next command
        // would not find disk 2 if this one had removed it.
        const Result refused = run({QStringLiteral("delete"), QStringLiteral("2")});
        QCOMPARE(refused.status, 1);
        const Result deleted = run({QStringLiteral("delete"), QStringLiteral("2"), QStringLiteral("--yes")});
        QCOMPARE(deleted.status, 0);
        const Result byName = run({QStringLiteral("delete"), QStringLiteral("Other"), QStringLiteral("--yes")});
        QCOMPARE(byName.status, 0);
        const QStringList disks = linesOf(run({QStringLiteral("disks")}).out);
        QCOMPARE(disks.size(), 2);
        QVERIFY(disks.at(1).startsWith(QLatin1String("1\tSame\t")));
        // Three disks with two files each make six rows. Two are left, so deleting a disk has to
        // take its file rows along.
        QCOMPARE(dumpRows(catalogPath()).filter(QStringLiteral("Files|")).size(), 2);
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        const QString heading = QStringLiteral("Name\tWhere\tDisk or archive\tDisk ID");
        // The pattern is in capitals but has to match the lower-case entry names too. For an
        // entry, the third column names the archive it is in; for a file, it names the disk.
        QTest::newRow("name") << QStringList{QStringLiteral("--name"), QStringLiteral("DOOM*")}
                              << QStringList{heading, QStringLiteral("doom.exe\tin file\tDOOM.ZIP\t1"),
                                             QStringLiteral("doom.wad\tin file\tDOOM.ZIP\t1"),
                                             QStringLiteral("DOOM.ZIP\ton disk\tGames 1\t1")};
        QTest::newRow("note") << QStringList{QStringLiteral("--note"), QStringLiteral("shareware")}
                              << QStringList{heading, QStringLiteral("README.TXT\ton disk\tGames 1\t1")};
        // An empty list of lines stands for no hit. search() reads it as status 1, no output at
        // all, not even the heading, and a message on standard error.
        QTest::newRow("no hit") << QStringList{QStringLiteral("--name"), QStringLiteral("*.BAT")} << QStringList();
    }

    void search()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("Games 1"), QStringLiteral("--medium"), m_medium,
                      QStringLiteral("--zip")})
                     .status,
                 0);
        {
            // The note is written straight into the catalog. The block closes the catalog again
            // before the program is started on the same file.
            std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath());
            const QList<FileRecord> files = catalog->files(1, FileOrder::FileName);
            // In file name order README.TXT comes after DOOM.ZIP. The check makes sure that the
            // note goes to the file the "note" row expects.
            QCOMPARE(files.last().FileName, QStringLiteral("README.TXT"));
            catalog->setFileDescription(files.last().FileID, QStringLiteral("the shareware release"));
        }
        const Result found = run(QStringList{QStringLiteral("search")} + arguments);
        QCOMPARE(found.status, lines.isEmpty() ? 1 : 0);
        QCOMPARE(linesOf(found.out), lines);
        if (lines.isEmpty()) {
            QCOMPARE(found.err, QStringLiteral("Cannot find what you are looking for!\n"));
        }
    }

    // One medium added twice: its file, its archive and the archive's entries are each on both
    // disks; one disk alone has none.
    void duplicates()
    {
        // Differs from addMedium() in passing --zip, without which the archive's entries would not
        // be in the catalog to be paired.
        const auto add = [&](const QString &name) {
            QCOMPARE(run({QStringLiteral("add"), name, QStringLiteral("--medium"), m_medium, QStringLiteral("--zip")})
                         .status,
                     0);
        };
        add(QStringLiteral("Games 1"));
        const Result single = run({QStringLiteral("duplicates")});
        // Finding no duplicates is a normal result: status 0 and the heading alone, whereas a
        // search without a hit ends with 1.
        QCOMPARE(single.status, 0);
        QCOMPARE(linesOf(single.out),
                 QStringList{QStringLiteral("Group\tName\tSize\tDisk ID\tDisk\tFolder\tArchive\tCRC")});
        add(QStringLiteral("Games 2"));
        const Result found = run({QStringLiteral("duplicates")});
        QCOMPARE(found.status, 0);
        const QStringList lines = linesOf(found.out);
        // The heading and four groups of two: doom.exe, doom.wad, DOOM.ZIP and README.TXT, each on
        // both disks. The entries come first with their archive and CRC; files on the disk itself
        // leave those two columns empty, which is why the README.TXT line ends in two tabs.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.mid(1, 4),
                 (QStringList{QStringLiteral("1\tdoom.exe\t3\t1\tGames 1\tA:\\GAMES\\\tDOOM.ZIP\t0BADF00D"),
                              QStringLiteral("1\tdoom.exe\t3\t2\tGames 2\tA:\\GAMES\\\tDOOM.ZIP\t0BADF00D"),
                              QStringLiteral("2\tdoom.wad\t8\t1\tGames 1\tA:\\GAMES\\\tDOOM.ZIP\tC0FFEE00"),
                              QStringLiteral("2\tdoom.wad\t8\t2\tGames 2\tA:\\GAMES\\\tDOOM.ZIP\tC0FFEE00")}));
        QVERIFY2(lines.at(5).startsWith(QLatin1String("3\tDOOM.ZIP\t")), qPrintable(lines.at(5)));
        QCOMPARE(lines.at(8), QStringLiteral("4\tREADME.TXT\t6\t2\tGames 2\tA:\\\t\t"));

        const Result json = run({QStringLiteral("duplicates"), QStringLiteral("--format"), QStringLiteral("json")});
        QCOMPARE(json.status, 0);
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
        // JSON has no heading row, so there is one element fewer than there are lines of text, and
        // element 7 is the line at index 8.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(7).toObject().value(QLatin1String("Disk")).toString(), QStringLiteral("Games 2"));
    }

    void statisticsAndMaintenance()
    {
        addMedium(QStringLiteral("Games 1"));
        const Result stats = run({QStringLiteral("stats")});
        QCOMPARE(stats.status, 0);
        const QStringList lines = linesOf(stats.out);
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(1), QStringLiteral("Total disks logged:\t1"));
        // The files are README.TXT and DOOM.ZIP; the two entries inside the archive do not count
        // as files.
        QCOMPARE(lines.at(2), QStringLiteral("Total files logged:\t2"));
        // The path shown is the folder of the catalog without the file name, and in lower case, so
        // the expected home is lowered too.
        QCOMPARE(lines.at(7), QStringLiteral("Database path:\t") + m_home.toLower());

        const QStringList before = dumpRows(catalogPath());
        const Result check = run({QStringLiteral("check")});
        QCOMPARE(check.status, 0);
        const Result compact = run({QStringLiteral("compact")});
        QCOMPARE(compact.status, 0);
        QCOMPARE(compact.out, QStringLiteral("Database repaired and compacted!\n"));
        // Compacting may rewrite the file but not its contents, so the rows must be the same as
        // before. No newbase.mdb may be left beside the catalog afterwards.
        QCOMPARE(dumpRows(catalogPath()), before);
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/newbase.mdb")));
    }

    // A medium, a catalog and an image whose paths hold bytes that are not UTF-8 are the files
    // those bytes name; the names come back in the escapes Voldex shows them in.
    void pathsThatAreNotUtf8()
    {
        const QByteArray base = QFile::encodeName(m_dir.filePath(testCaseName()));
        // Failed checks and QSKIP leave the function early, so the folder is emptied by a guard
        // that runs on each way out. It refers to "base", which therefore has to be declared
        // before it.
        const auto emptied = qScopeGuard([&base] { removeNativeContents(QFile::decodeName(base)); });
        writeNativeFile(base + "/flop\xff/R\xfe.TXT", "odd");
        // Writing a file here creates the folder but no catalog, so the add below has to make one
        // and say so.
        writeNativeFile(base + "/cat\xe9/placeholder", {});
        const QByteArray medium = base + "/flop\xff";
        const QByteArray catalog = base + "/cat\xe9/voldex.mdb";
        const QString catalogName = nameFromNative(catalog);

        const Result added = run(QList<QByteArray>{"add", "Odd", "--medium", medium, "--catalog", catalog});
        QCOMPARE(added.err, QStringLiteral("There was no catalog at %1: a new one was made there.\n").arg(catalogName));
        QCOMPARE(added.out, QStringLiteral("1\tOdd\n"));
        QVERIFY(nativePathExists(catalogName));
        const Result files = run(QList<QByteArray>{"files", "1", "--catalog", catalog});
        // The expected text holds a backslash, an x and two digits, four visible characters in
        // place of the one byte 0xfe.
        QCOMPARE(linesOf(files.out).value(1).section(u'\t', 0, 0), QStringLiteral("A:\\R\\xfe.TXT"));
        const Result stats = run(QList<QByteArray>{"stats", "--catalog", catalog});
        QCOMPARE(stats.status, 0);
        QCOMPARE(linesOf(stats.out).value(8),
                 QStringLiteral("Database size (bytes):\t") + formatCount(nativeFileSize(catalogName)));
        const QStringList before = dumpRows(catalogName);
        const Result compacted = run(QList<QByteArray>{"compact", "--catalog", catalog});
        QCOMPARE(compacted.err, QString());
        QCOMPARE(dumpRows(catalogName), before);

        // An image named after its file: the name keeps its bytes' escapes and is cut at 25
        // characters as the user sees them, not cutting the emoji that ends it.
        const QString image = m_dir.filePath(testCaseName() + QStringLiteral("/plain.img"));
        // mformat makes the image under a plain name first, and the image gets its odd name
        // afterwards, so that tool never has to deal with the bytes.
        if (QProcess::execute(QStringLiteral("mformat"),
                              {QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("720"), QStringLiteral("-i"),
                               image, QStringLiteral("::")}) != 0) {
            QSKIP("mtools is not available");
        }
        // As shown, the stem is "im", the four characters of the escape, 18 letters and the emoji:
        // 2 + 4 + 18 + 1 = 25, so just the "bbb" after it is cut. The emoji takes two UTF-16
        // units, and a limit counted in units would split it. The run of a's is a separate array
        // because an "a" right after \xff would be read as part of the escape.
        const QByteArray stem = "im\xff" + QByteArray(18, 'a') + "\xf0\x9f\x98\x80";
        const QByteArray odd = base + "/" + stem + "bbb.img";
        // The system call takes the bytes as they are, with no conversion through QString. The
        // second path is already in native form, so it is not encoded again.
        QCOMPARE(::rename(QFile::encodeName(image).constData(), odd.constData()), 0);
        const Result images = run(QList<QByteArray>{"add-images", "--name-from", "file", "--catalog", catalog, odd});
        QCOMPARE(images.err, QString());
        QCOMPARE(linesOf(images.out),
                 QStringList{nameFromNative(odd) + QStringLiteral("\t2\t") + nameFromNative(stem)});
    }

    // A disk's name holds 25 characters as the user sees them, however many UTF-16 units.
    void diskNameCountsCharactersAsSeen()
    {
        const QString emoji = QStringLiteral("\U0001F600");
        // 24 letters and one emoji are 25 visible characters but 26 UTF-16 units, so counting
        // units would refuse a name that fits. One more emoji makes 26 characters, which is
        // refused as a wrong argument with status 2.
        const QString name = QString(24, u'n') + emoji;
        const Result added = run({QStringLiteral("add"), name, QStringLiteral("--medium"), m_medium});
        QCOMPARE(added.status, 0);
        QCOMPARE(added.out, QStringLiteral("1\t") + name + u'\n');
        QCOMPARE(run({QStringLiteral("add"), name + emoji, QStringLiteral("--medium"), m_medium}).status, 2);
    }

    void formats()
    {
        // A comma and quotation marks are the characters that make CSV quoting necessary. The
        // field has to be enclosed in quotes and each inner quote doubled, as the check on the
        // first record spells out.
        addMedium(QStringLiteral("Games, \"one\""));
        const Result csv = run({QStringLiteral("disks"), QStringLiteral("--format"), QStringLiteral("csv")});
        QCOMPARE(csv.status, 0);
        const QStringList lines = csv.out.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0),
                 QStringLiteral("ID,Disk Title,Format,Capacity,Space Available,Volume Label,Volume Serial,Container,"
                                "Geometry,Sectors Good,CRC Errors,Missing,Deleted,Weak,Dump Comment"));
        QVERIFY2(lines.at(1).startsWith(QLatin1String("1,\"Games, \"\"one\"\"\",")), qPrintable(lines.at(1)));

        const Result json =
            run({QStringLiteral("files"), QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("json")});
        QCOMPARE(json.status, 0);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray rows = document.array();
        // Two files give two elements; unlike the CSV form, the headings appear as keys and not as
        // a record of their own.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).toObject().value(QLatin1String("File")).toString(), QStringLiteral("A:\\README.TXT"));
        QCOMPARE(rows.at(1).toObject().value(QLatin1String("File Date")).toString(), QStringLiteral("07-Mar-98"));
    }

    // The whole catalog to standard output as CSV, one disk to a file as HTML; a disk that is not
    // there writes no file.
    void exportListings()
    {
        addMedium(QStringLiteral("Games 1"));
        addMedium(QStringLiteral("Games, \"2\""));
        // The note has the characters HTML must escape, a line break and a letter outside ASCII,
        // so one text tests both the CSV and the HTML output.
        const QString note = QStringLiteral("<script>&\"'\nsecond line, ü");
        {
            const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath());
            const QList<FileRecord> files = catalog->files(2, FileOrder::Natural);
            QCOMPARE(files.size(), 2);
            catalog->setFileDescription(files.at(1).FileID, note);
        }
        const Result csv = run({QStringLiteral("export")});
        QCOMPARE(csv.status, 0);
        // The output is parsed as CSV and not split into lines, because the quoted note contains a
        // line break that does not end its record.
        const std::optional<QList<QStringList>> records = readCsv(csv.out);
        QVERIFY2(records, qPrintable(csv.out));
        // The heading and two files for each of the two disks. Index 4 is therefore the last file
        // of the second disk, the one that was given the note.
        QCOMPARE(records->size(), 1 + 2 + 2);
        const QStringList readme = records->at(4);
        QCOMPARE(readme.at(0), QStringLiteral("Games, \"2\""));
        // The disk's seven fields and its dump's eight come before the file's.
        QCOMPARE(readme.at(16), QStringLiteral("A:\\README.TXT"));
        QCOMPARE(readme.at(17), QStringLiteral("07-Mar-98"));
        QCOMPARE(readme.at(20), QStringLiteral("6"));
        QCOMPARE(readme.at(21), QStringLiteral("1998-03-07T14:07:08"));
        QCOMPARE(readme.at(24), note);
        QCOMPARE(readme.last(), QString()); // no bad sectors

        const QString page = m_dir.filePath(testCaseName() + QStringLiteral("/page.html"));
        const Result html = run({QStringLiteral("export"), QStringLiteral("--disk"), QStringLiteral("Games, \"2\""),
                                 QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--output"), page});
        QCOMPARE(html.status, 0);
        QCOMPARE(html.out, QString());
        QFile written(page);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // One heading a disk: the count shows that --disk kept the other disk out of the page.
        QCOMPARE(text.count("<h2>"), 1);
        QVERIFY(text.contains("<h2>Games, &quot;2&quot;</h2>"));
        QVERIFY(text.contains(QStringLiteral("&lt;script&gt;&amp;&quot;&#39;\nsecond line, ü").toUtf8()));

        const QString none = m_dir.filePath(testCaseName() + QStringLiteral("/none.csv"));
        const Result missing = run({QStringLiteral("export"), QStringLiteral("--disk"), QStringLiteral("Nothing"),
                                    QStringLiteral("--output"), none});
        QCOMPARE(missing.status, 1);
        QVERIFY(!missing.err.isEmpty());
        // The disk has to be looked up before the output file is opened, or a mistyped name would
        // leave an empty file behind or overwrite a good one.
        QVERIFY(!QFile::exists(none));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A row is a name and the arguments, nothing else, because usageErrors() expects the same
        // result for each of them.
        const auto row = [](const char *name, const QStringList &arguments) { QTest::newRow(name) << arguments; };
        row("no command", {});
        row("unknown command", {QStringLiteral("format")});
        row("unknown option", {QStringLiteral("disks"), QStringLiteral("--colour")});
        row("add without a drive", {QStringLiteral("add"), QStringLiteral("X")});
        row("add without a name", {QStringLiteral("add"), QStringLiteral("--drive"), QStringLiteral("A")});
        row("drive C", {QStringLiteral("add"), QStringLiteral("X"), QStringLiteral("--drive"), QStringLiteral("C")});
        // One character above the limit of 25 that diskNameCountsCharactersAsSeen() tests from the
        // permitted side.
        row("name too long",
            {QStringLiteral("add"), QString(26, u'n'), QStringLiteral("--drive"), QStringLiteral("A")});
        row("drive and medium", {QStringLiteral("add"), QStringLiteral("X"), QStringLiteral("--drive"),
                                 QStringLiteral("A"), QStringLiteral("--medium"), QStringLiteral("/")});
        row("format xml", {QStringLiteral("disks"), QStringLiteral("--format"), QStringLiteral("xml")});
        row("search both", {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("A"),
                            QStringLiteral("--note"), QStringLiteral("B")});
        row("search neither", {QStringLiteral("search")});
        row("extra argument", {QStringLiteral("stats"), QStringLiteral("now")});
        row("no images", {QStringLiteral("add-images")});
        // JSON is accepted by listings such as disks and files but not by export, so the permitted
        // formats depend on the command.
        row("export as json", {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")});
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Result result = run(arguments);
        // Status 2 sets a wrongly written command apart from one that was understood and then
        // failed, which gives 1. Standard output has to stay empty, so a script reading it never
        // takes an error text for data.
        QCOMPARE(result.status, 2);
        QVERIFY(!result.err.isEmpty());
        QCOMPARE(result.out, QString());
    }

    void helpAndVersion()
    {
        const Result help = run({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains(QLatin1String("add-images")));
        const Result version = run({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QVERIFY(version.out.startsWith(QLatin1String("voldex-cli ")));
    }

    // Another connection holding the catalog: the command waits a little and says it is in use.
    void lockedCatalog()
    {
        addMedium(QStringLiteral("Games 1"));
        {
            // The add above has created the catalog, so there is something to lock. The lock is
            // SQLite's exclusive transaction because "disks" only reads, and a weaker lock would
            // let a reader through.
            CatalogHold holder(catalogPath(), QStringLiteral("BEGIN EXCLUSIVE"));
            QVERIFY(holder.holding());
            const Result result = run({QStringLiteral("disks")});
            QCOMPARE(result.status, 1);
            QVERIFY2(result.err.contains(QLatin1String("in use")), qPrintable(result.err));
            // The lock is released explicitly and the result checked, so that the last command
            // shows the catalog works again once nobody holds it.
            QVERIFY(holder.release());
        }
        QCOMPARE(run({QStringLiteral("disks")}).status, 0);
    }
};

// The guiless main creates a QCoreApplication, so the tests themselves need no display either. The
// moc file is included at the end because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled with it.
QTEST_GUILESS_MAIN(TestVoldexCli)
#include "tst_voldexcli.moc"
