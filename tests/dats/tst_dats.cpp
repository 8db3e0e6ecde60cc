/*
 * Checks DAT reading, importing and auditing end to end, with one list of roms as the source of
 * both the files and the expected sums. The list is written out as Logiqx XML or ClrMamePro text
 * by two small writers, saved through writeDat, read by readDatFile and stored by
 * DatSets::replaceSet, after which auditDatSet compares the set with what was logged from the test
 * diskette. Because the sums are computed from the same bytes that go onto the diskette, no
 * checksum is written by hand. Order matters in the audits: the files are logged before the set is
 * audited.
 */
#include "catalog/catalog.h"
#include "catalog/catalogcopy.h"
#include "catalog/datsets.h"
#include "cli/clicommands.h"
#include "cli/datcommand.h"
#include "dats/dataudit.h"
#include "dats/datfile.h"
#include "logging/adddiskflow.h"
#include "logging/filehashing.h"
#include "logging/loggingcontext.h"
#include "media/fat/fatimage.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/loggingtest.h"
#include "support/zipfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <zlib.h>

namespace {

// One rom of the fixture DAT, its sums those of the bytes.
struct FixtureRom
{
    // Also gives the game's name, "Game " with this after it. It goes into both forms as it
    // stands, so it may hold no character special to XML.
    QString name;
    // Just the size and the sums of these bytes reach the DAT. An empty array is written as size
    // 0.
    QByteArray bytes;
    // Empty for a good dump, and then no status is written. "nodump" also suppresses the sums.
    QString status;
    // Leaves out MD5 and SHA-1, so that a match has to rest on the CRC.
    bool crcOnly = false;
};

// Lower case, as toHex gives it, which is the form the readers are expected to return.
QString hexOf(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Eight digits with leading zeros, so that a sum such as 0xBADF00D becomes "0badf00d" and keeps
// its full width.
QString crcOf(const QByteArray &bytes)
{
    // zlib returns an unsigned long, which may be 64 bits wide, hence the cast to 32 before
    // formatting.
    return QStringLiteral("%1").arg(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))), 8, 16,
        QLatin1Char('0'));
}

// Writes one game for each rom, after a header whose author holds an escaped "&" that the reader
// must turn back into the plain character.
QByteArray logiqx(const QList<FixtureRom> &roms, const QString &version)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n"
                     "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
                     "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
                     "<datafile>\n<header>\n<name>Fixture Set</name>\n<description>The fixture</description>\n"
                     "<version>" +
                     version.toUtf8() + "</version>\n<author>Tests &amp; co</author>\n</header>\n";
    for (const FixtureRom &rom : roms) {
        xml += "<game name=\"Game " + rom.name.toUtf8() + "\">\n<description>d</description>\n<rom name=\"" +
               rom.name.toUtf8() + "\" size=\"" + QByteArray::number(rom.bytes.size()) + '"';
        if (rom.status != QLatin1String("nodump")) {
            // Upper case here, and upper case for the MD5 in the other form, so that each reader
            // has to lower the digits of one sum.
            xml += " crc=\"" + crcOf(rom.bytes).toUpper().toUtf8() + '"';
        }
        if (!rom.crcOnly && rom.status != QLatin1String("nodump")) {
            xml += " md5=\"" + hexOf(rom.bytes, QCryptographicHash::Md5).toUtf8() + "\" sha1=\"" +
                   hexOf(rom.bytes, QCryptographicHash::Sha1).toUtf8() + '"';
        }
        if (!rom.status.isEmpty()) {
            xml += " status=\"" + rom.status.toUtf8() + '"';
        }
        xml += "/>\n</game>\n";
    }
    return xml + "</datafile>\n";
}

// The same content as logiqx in the text form. Version and rom names are written without quotes
// inside their blocks, so a blank in either would split it into two words.
QByteArray clrMamePro(const QList<FixtureRom> &roms, const QString &version)
{
    QByteArray text = "clrmamepro (\n\tname \"Fixture Set\"\n\tdescription \"The fixture\"\n\tversion " +
                      version.toUtf8() + "\n\tauthor \"Tests & co\"\n)\n\n";
    for (const FixtureRom &rom : roms) {
        text += "game (\n\tname \"Game " + rom.name.toUtf8() + "\"\n\trom ( name " + rom.name.toUtf8() + " size " +
                QByteArray::number(rom.bytes.size());
        if (rom.status != QLatin1String("nodump")) {
            text += " crc " + crcOf(rom.bytes).toUtf8();
        }
        if (!rom.crcOnly && rom.status != QLatin1String("nodump")) {
            text += " md5 " + hexOf(rom.bytes, QCryptographicHash::Md5).toUpper().toUtf8() + " sha1 " +
                    hexOf(rom.bytes, QCryptographicHash::Sha1).toUtf8();
        }
        // This form carries the status under the key "flags", but the reader is expected to return
        // it in the same field as the XML one.
        if (!rom.status.isEmpty()) {
            text += " flags " + rom.status.toUtf8();
        }
        text += " )\n)\n";
    }
    return text;
}

} // namespace

// The DAT sets: both forms read into the catalog, a set audited against files logged with their
// sums, a newer version replacing the older, and bad DATs refused with the file and line.
class TestDats final : public LoggingTest
{
    Q_OBJECT

private:
    // The fixture set's roms: two good dumps, one of them renamed on the diskette and matched by
    // its CRC only, a bad dump, one missing whose size a file on the diskette shares, and one
    // never dumped (no sums), which counts nowhere.
    QList<FixtureRom> fixtureRoms() const
    {
        return {{QStringLiteral("GOOD.BIN"), QByteArray(3000, 'g'), {}},
                {QStringLiteral("ORIGINAL.BIN"), QByteArray("renamed file contents"), {}, true},
                {QStringLiteral("BAD.BIN"), QByteArray(700, 'b'), QStringLiteral("baddump")},
                {QStringLiteral("MISSING.BIN"), QByteArray(3000, 'm'), {}},
                {QStringLiteral("NODUMP.BIN"), QByteArray(), QStringLiteral("nodump")}};
    }

    // Saves the DAT in the test's folder and passes the same bytes to writeFuzzSeed under the same
    // name. A second call with that name reuses the path, as the rows of the bad DATs do.
    QString writeDat(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        writeMediumFile(path, bytes);
        writeFuzzSeed(bytes, name);
        return path;
    }

    // Returns the id of the stored set. readDatFile throws DatError before replaceSet is reached,
    // so a bad file leaves the catalog as it was.
    qint64 import(const QString &path)
    {
        const DatFile dat = readDatFile(path);
        return DatSets::replaceSet(*m_catalog, dat.header, dat.roms);
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so the two
    // forms of one test both begin with startTest.
    void init() { startTest(); }

    void cleanup() { m_catalog.reset(); }

    // Both forms run through the same checks, so they must yield the same header, roms and audit
    // counts.
    void audit_countsHaveBadAndMissing_data()
    {
        QTest::addColumn<bool>("xml");
        QTest::newRow("Logiqx XML") << true;
        QTest::newRow("ClrMamePro") << false;
    }
    void audit_countsHaveBadAndMissing()
    {
        QFETCH(bool, xml);
        const QList<FixtureRom> roms = fixtureRoms();
        writeMediumFile(m_floppy + QStringLiteral("/GOOD.BIN"), roms.at(0).bytes);
        // Another name in another folder: with its bytes unchanged the rom still has to be found,
        // and by CRC, since its DAT entry carries no other sum.
        writeMediumFile(m_floppy + QStringLiteral("/DISK2/RENAMED.BIN"), roms.at(1).bytes);
        writeMediumFile(m_floppy + QStringLiteral("/BAD.BIN"), roms.at(2).bytes);
        // The missing rom's size, not its content.
        writeMediumFile(m_floppy + QStringLiteral("/OTHER.BIN"), QByteArray(3000, 'o'));
        // Logs the diskette, so the four files have to be written before it.
        QVERIFY(addHashed(true));

        const QString path = writeDat(QStringLiteral("fixture.dat"), xml ? logiqx(roms, "1") : clrMamePro(roms, "1"));
        const DatFile dat = readDatFile(path);
        QCOMPARE(dat.header.name, QStringLiteral("Fixture Set"));
        QCOMPARE(dat.header.description, QStringLiteral("The fixture"));
        QCOMPARE(dat.header.version, QStringLiteral("1"));
        QCOMPARE(dat.header.author, QStringLiteral("Tests & co"));
        QCOMPARE(dat.roms.size(), 5);
        QCOMPARE(dat.roms.at(1).game, QStringLiteral("Game ORIGINAL.BIN"));
        // "renamed file contents" is 21 bytes long.
        QCOMPARE(dat.roms.at(1).size, std::optional<qint64>(21));
        QCOMPARE(dat.roms.at(1).crc32, crcOf(roms.at(1).bytes)); // lower case whatever was written
        QCOMPARE(dat.roms.at(0).md5, hexOf(roms.at(0).bytes, QCryptographicHash::Md5));
        // A sum the DAT does not give stays an empty string.
        QCOMPARE(dat.roms.at(1).sha1, QString());
        QCOMPARE(dat.roms.at(2).status, QStringLiteral("baddump"));

        const qint64 setId = import(path);
        const DatAudit audit = auditDatSet(*m_catalog, setId);
        // GOOD.BIN and ORIGINAL.BIN are had, BAD.BIN counts apart as a bad dump and MISSING.BIN is
        // missing: 2 + 1 + 1 makes 4 of the 5 roms, the fifth being the one without sums.
        QCOMPARE(audit.have, 2);
        QCOMPARE(audit.badDumps, 1);
        QCOMPARE(audit.missing.size(), 1);
        QCOMPARE(audit.missing.first().name, QStringLiteral("MISSING.BIN"));
    }

    // A disk added from an image is matched by the image's own sums, as the sets list images.
    void audit_matchesADiskImage()
    {
        const QString image = m_dir.filePath(QStringLiteral("game.img"));
        // Any image of that name goes first, so that mformat -C creates it anew.
        QFile::remove(image);
        writeMediumFile(m_floppy + QStringLiteral("/GAME.EXE"), "game");
        if (!DiskImages::buildImage(image, {{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"),
                                             QStringLiteral("720"), QStringLiteral("-i"), image, QStringLiteral("::")},
                                            {QStringLiteral("mcopy"), QStringLiteral("-i"), image,
                                             m_floppy + QStringLiteral("/GAME.EXE"), QStringLiteral("::")}})) {
            QSKIP("mtools is not available");
        }
        // Drive 1 gives out the image's file system as its medium. The path is captured by value,
        // and the image is opened when the drive is asked, not here.
        m_drives.drive(1).openMedium = [image] { return std::move(openFatImage(image).value().medium); };
        const qint64 disk = addHashed(false);
        QVERIFY(disk);
        // Stores the sums of the whole image for the disk. Without them the audit would have just
        // the sums of GAME.EXE, which no rom of the set lists.
        QVERIFY(recordImageSums(*m_catalog, disk, image));
        QFile file(image);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first rom is the image itself. The second has the size of a 720 KB image, 720 x 1024
        // = 737280 bytes, but other content, so equal size must not pass for a match.
        const QList<FixtureRom> roms = {{QStringLiteral("Game (Disk 1 of 2).img"), file.readAll(), {}},
                                        {QStringLiteral("Game (Disk 2 of 2).img"), QByteArray(737280, 'x'), {}}};
        const DatAudit audit =
            auditDatSet(*m_catalog, import(writeDat(QStringLiteral("images.dat"), logiqx(roms, "1"))));
        QCOMPARE(audit.have, 1);
        QCOMPARE(audit.missing.size(), 1);
        QCOMPARE(audit.missing.first().name, QStringLiteral("Game (Disk 2 of 2).img"));
    }

    // A newer version of a set takes the older's place, with its roms only; another set stays.
    void import_newerVersionReplacesTheSet()
    {
        QList<FixtureRom> roms = fixtureRoms();
        import(writeDat(QStringLiteral("old.dat"), logiqx(roms, "2020")));
        // Same description, author and roms as the first set but another name, which is enough to
        // make it a set of its own.
        const qint64 other =
            import(writeDat(QStringLiteral("other.dat"), clrMamePro(roms, "1").replace("Fixture Set", "Other Set")));
        // Drops NODUMP.BIN, leaving 4 roms. Were roms of the 2020 version left behind, the counts
        // below would be higher.
        roms.removeLast();
        // The older version came from XML and this one from text: the form of the file plays no
        // part in which set is replaced.
        const qint64 newer = import(writeDat(QStringLiteral("new.dat"), clrMamePro(roms, "2024")));
        const QList<DatSetRecord> sets = DatSets::sets(*m_catalog);
        QCOMPARE(sets.size(), 2);
        // A copy of the catalog takes its sets with it.
        const QString copy = m_dir.filePath(QStringLiteral("copy.mdb"));
        copyCatalog(m_catalog->path(), copy);
        const auto copied = Catalog::open(copy);
        QCOMPARE(DatSets::sets(*copied).size(), 2);
        QCOMPARE(DatSets::roms(*copied, DatSets::sets(*copied).at(1).SetID).size(), 4);
        QCOMPARE(DatSets::roms(*copied, DatSets::sets(*copied).at(1).SetID).at(2).status, QStringLiteral("baddump"));
        // The set imported last stands last, though "Fixture Set" would sort before "Other Set" by
        // name.
        QCOMPARE(sets.at(0).SetID, other);
        QCOMPARE(sets.at(1).SetID, newer);
        QCOMPARE(sets.at(1).header.version, QStringLiteral("2024"));
        QCOMPARE(sets.at(1).roms, 4);
        QCOMPARE(DatSets::roms(*m_catalog, newer).size(), 4);
    }

    void badDat_refusedWithFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        // Nine levels of ten references each would expand &l9; to 10^9 copies of "lol", about 3 GB
        // of text.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY l0 \"lol\">\n";
        for (int level = 1; level <= 9; ++level) {
            laughs += "<!ENTITY l" + QByteArray::number(level) + " \"" +
                      QByteArray("&l" + QByteArray::number(level - 1) + ";").repeated(10) + "\">\n";
        }
        laughs += "]>\n<datafile><header><name>&l9;</name></header></datafile>\n";
        QTest::newRow("billion laughs") << laughs << 13 << "declares XML entities";
        QTest::newRow("not XML") << QByteArray("<datafile>\n<header>\n</datafile>\n") << 3 << "tag mismatch";
        QTest::newRow("XML size not a number")
            << QByteArray("<datafile><header><name>S</name></header>\n<game name=\"g\">\n"
                          "<rom name=\"r\" size=\"12kB\" crc=\"00000000\"/></game></datafile>")
            << 3 << "the size \"12kB\" is not a number of bytes";
        QTest::newRow("XML sum not hexadecimal")
            << QByteArray("<datafile><header><name>S</name></header>\n<game name=\"g\">\n"
                          "<rom name=\"r\" size=\"1\" sha1=\"xyz\"/></game></datafile>")
            << 3 << "not a checksum of 40 hexadecimal digits";
        QTest::newRow("text size not a number")
            << QByteArray("clrmamepro ( name S )\ngame (\n name g\n rom ( name r\n size -5 crc 0 )\n)\n") << 5
            << "the size \"-5\" is not a number of bytes";
        QTest::newRow("text block not closed")
            << QByteArray("clrmamepro ( name S )\ngame (\n name g\n rom ( name r size 1 crc 0 )\n") << 5
            << "a key was expected";
        QTest::newRow("no set name") << QByteArray("game ( name g )\n") << 0 << "names no set";
        // The literal is split after \x7f because the E that follows would be read as one more
        // hexadecimal digit. The length is 1 + 3 + 3 = 7 bytes.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01",
                                              7)
                                << 1 << "\"(\" was expected";
    }
    void badDat_refusedWithFileAndLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const QString path = writeDat(QStringLiteral("bad.dat"), bytes);
        // Bounds the time of the refusal too: a reader that expanded the nested entities would not
        // be done in five seconds.
        QElapsedTimer timer;
        timer.start();
        try {
            readDatFile(path);
            QFAIL("the DAT was read");
        } catch (const DatError &error) {
            // The message begins with path and line, for example "bad.dat:13: " after the folder,
            // and the reason follows.
            QVERIFY2(error.text.startsWith(path + QStringLiteral(":%1: ").arg(line)), qPrintable(error.text));
            QVERIFY2(error.text.contains(reason), qPrintable(error.text));
        }
        QVERIFY(timer.elapsed() < 5000);
    }

    // The command imports the good file of two and nothing of the bad one, and says which.
    void datCommand_importsNothingOfABadFile()
    {
        const QString good = writeDat(QStringLiteral("good.dat"), logiqx(fixtureRoms(), "1"));
        // The size of BAD.BIN gets two letters O for its zeros. It is the third rom, so two good
        // ones have been read by then, and a set stored piece by piece would show up in the
        // catalog.
        const QString bad =
            writeDat(QStringLiteral("bad.dat"),
                     clrMamePro(fixtureRoms(), "1").replace("Fixture Set", "Bad Set").replace("size 700", "size 7OO"));
        // The bad file is named first: the command must go on to the good one and still report
        // failure at the end.
        QCOMPARE(runDatCommand(*m_catalog, {QStringLiteral("import"), bad, good}), int(CliFailed));
        const QList<DatSetRecord> sets = DatSets::sets(*m_catalog);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().header.name, QStringLiteral("Fixture Set"));
        // A set that was not stored cannot be audited, whereas the audit of a stored set counts as
        // done even with roms missing.
        QCOMPARE(runDatCommand(*m_catalog, {QStringLiteral("audit"), QStringLiteral("Bad Set")}), int(CliFailed));
        QCOMPARE(runDatCommand(*m_catalog, {QStringLiteral("audit"), QStringLiteral("Fixture Set")}), int(CliDone));
    }
};

// Runs under a QCoreApplication, so no display is needed. The include below brings in the
// meta-object code that Q_OBJECT in a .cpp file requires.
QTEST_GUILESS_MAIN(TestDats)
#include "tst_dats.moc"
