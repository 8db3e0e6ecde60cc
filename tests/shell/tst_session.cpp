/*
 * Runs Session without any windows: it reads voldex.ini from a folder, opens the catalog the
 * settings point to, and drives the disk and file lists over it. The order of calls matters: the
 * settings are written first, then a Session is built on the folder, then readSettings,
 * openCatalog and, where lists are needed, openViews. Tests of the settings share m_dir, while
 * tests that add records keep their catalog in a temporary folder of their own, so records from
 * one cannot turn up in another.
 */
#include "catalog/catalog.h"
#include "platform/eventsounds.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/standins.h"
#include "support/zipfixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestSession final : public QObject
{
    Q_OBJECT

private:
    // A failing QVERIFY in a helper returns from the helper only: the failure is recorded, but the
    // calling test runs on.
    void setting(const QString &section, const QString &key, const QString &value)
    {
        QVERIFY(PrivateProfile::write(m_dir.filePath(QStringLiteral("voldex.ini")), section, key, value));
    }

    // Shared by all rows and tests. Only the settings file is removed between them, so a
    // voldex.mdb or the elsewhere folder made by one row is still there for the next.
    QTemporaryDir m_dir;
    StandIns m_standIns;

private Q_SLOTS:
    // Qt Test calls init before each test and before each data row, so the "absent" rows really
    // start without a settings file.
    void init() { QFile::remove(m_dir.filePath(QStringLiteral("voldex.ini"))); }

    void catalogFolder_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QString>("expectedFolder");
        const QString other = m_dir.filePath(QStringLiteral("elsewhere"));
        QTest::newRow("absent") << false << QString() << m_dir.path();
        QTest::newRow("empty") << true << QString() << m_dir.path();
        QTest::newRow("a folder") << true << other << other;
        // The separator is kept as typed, so CatalogPath is expected to end in
        // "elsewhere//voldex.mdb".
        QTest::newRow("trailing separator kept") << true << other + QLatin1Char('/') << other + QLatin1Char('/');
    }

    void catalogFolder()
    {
        QFETCH(bool, present);
        QFETCH(QString, databasePath);
        QFETCH(QString, expectedFolder);
        // mkpath succeeds when the folder already exists, so each row can repeat it.
        QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere")));
        if (present) {
            setting(QStringLiteral("Paths"), QStringLiteral("DatabasePath"), databasePath);
        }
        Session session(m_dir.path(), m_standIns.services);
        session.readSettings();
        QCOMPARE(session.settings.CatalogFolder, expectedFolder);
        QCOMPARE(session.settings.CatalogPath, expectedFolder + QStringLiteral("/voldex.mdb"));
        // The doubled separator of a trailing one still names the file in that folder.
        session.openCatalog();
        // QDir::filePath joins with a single separator, so the file is looked for under a plain
        // path and not under the spelling in CatalogPath.
        QVERIFY(QFile::exists(QDir(expectedFolder).filePath(QStringLiteral("voldex.mdb"))));
    }

    // A settings file written by hand names a folder whose name holds a byte that is not UTF-8 and
    // characters a URI would read as its own: the catalog is made there, and found again.
    void catalogFolder_thatIsNotUtf8()
    {
        QTemporaryDir folders;
        // Declared after folders, so it runs before the QTemporaryDir destructor. The entry has to
        // go by its native bytes, because a removal that works with QString names cannot spell the
        // byte 0xE9.
        const auto emptied = qScopeGuard([&folders] { removeNativeContents(folders.path()); });
        // Built as bytes because that lone byte has no QString form. The escape ends at the t,
        // which is no hexadecimal digit. The "%41" must stay three characters and not turn into an
        // A.
        const QByteArray folder = QFile::encodeName(folders.path()) + "/c\xe9t a?b#c%41\\d";
        QCOMPARE(mkdir(folder.constData(), 0777), 0);
        // Written as raw bytes, since setting() takes a QString and could not carry the folder's
        // name.
        writeNativeFile(QFile::encodeName(m_dir.filePath(QStringLiteral("voldex.ini"))),
                        "[Paths]\nDatabasePath=" + folder + "\n");

        // In the settings the odd byte appears as the four characters \xe9. The name's own
        // backslash becomes \x5c, so the two cannot be confused; the d after it is the last letter
        // of the name.
        const QString expected = folders.path() + QStringLiteral("/c\\xe9t a?b#c%41\\x5cd");
        {
            // The block ends this session before the next one opens the same catalog, so the
            // record found later must come from the file.
            Session session(m_dir.path(), m_standIns.services);
            session.readSettings();
            QCOMPARE(session.settings.CatalogFolder, expected);
            session.openCatalog();
            session.catalog()->addDisk({0, QStringLiteral("Kept"), {}, {}, 0, {}});
        }
        struct stat info
        {};
        // The native stat call takes the bytes as they are, which shows that the catalog lies in
        // the real folder and not in one named after the escaped text.
        QCOMPARE(stat(QByteArray(folder + "/voldex.mdb").constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));

        Session again(m_dir.path(), m_standIns.services);
        again.readSettings();
        again.openCatalog();
        const QList<DiskRecord> disks = again.catalog()->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks.first().DiskName, QStringLiteral("Kept"));
    }

    void soundSwitch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("soundsOn");
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("empty") << QStringLiteral("") << 0;
        QTest::newRow("not a number") << QStringLiteral("yes") << 0;
        QTest::newRow("off") << QStringLiteral("0") << 0;
        QTest::newRow("on") << QStringLiteral("1") << 1;
        // The number is kept as read and not reduced to 1, so code that tests SoundsOn has to
        // compare it with 0.
        QTest::newRow("any other number is on") << QStringLiteral("-1") << -1;
    }

    void soundSwitch()
    {
        QFETCH(QString, value);
        QFETCH(int, soundsOn);
        // A null value stands for a key that is not written at all; an empty one that is not null
        // is written as an empty entry.
        if (!value.isNull()) {
            setting(QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), value);
        }
        setting(QStringLiteral("WinFile"), QStringLiteral("MyWinFile"), QStringLiteral("/usr/bin/fm --two"));
        Session session(m_dir.path(), m_standIns.services);
        session.readSettings();
        QCOMPARE(int(session.settings.SoundsOn), soundsOn);
        QCOMPARE(session.settings.FileManagerPath, QStringLiteral("/usr/bin/fm --two"));
        // Init and SndIni keep the section and key they were pointed at, and this is where
        // readSettings must leave them.
        QCOMPARE(session.Init.section(), QStringLiteral("WinFile"));
        QCOMPARE(session.Init.key(), QStringLiteral("MyWinFile"));
        QCOMPARE(session.SndIni.section(), QStringLiteral("Sounds"));
    }

    void views_followTheCurrentDisk()
    {
        QTemporaryDir home;
        Session session(home.path(), m_standIns.services);
        session.readSettings();
        session.openCatalog();
        Catalog &catalog = *session.catalog();
        // The disk that sorts second is added first, so the order by name and the order of adding
        // differ.
        const qint64 b = catalog.addDisk({0, QStringLiteral("b disk"), {}, {}, 5, {}});
        const qint64 a = catalog.addDisk({0, QStringLiteral("A disk"), {}, {}, 9, {}});
        // Added in descending order: ZZ.TXT comes first as logged and AA.TXT first by name, so row
        // 0 tells which order is in force.
        for (const char *name : {"ZZ.TXT", "MM.TXT", "AA.TXT"}) {
            catalog.addFile({0, a, QLatin1String(name), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        }
        catalog.addFile({0, b, QStringLiteral("ONLY.ZIP"), QStringLiteral("B:\\"), 1, {}, true, true, {}});

        // Attached before openViews, so the testers also watch the first load and not just the
        // later changes.
        QAbstractItemModelTester diskTester(&session.DiskData);
        QAbstractItemModelTester fileTester(&session.FileData);
        session.openViews();
        // The first disk by name, its files as they were logged.
        QCOMPARE(session.DiskData.current().ID, a);
        QCOMPARE(session.FileData.rowCount(), 3);
        QCOMPARE(session.FileData.at(0).FileName, QStringLiteral("ZZ.TXT"));
        QVERIFY(!session.zipLightOn());

        // Another disk: its files, in the FileSortColumn order, and the indicator follows.
        QVERIFY(session.DiskData.setCurrentRow(1));
        QCOMPARE(session.FileData.rowCount(), 1);
        QVERIFY(session.zipLightOn());
        // The same disk as at the start, but now sorted: openViews left ZZ.TXT in row 0, and
        // coming back to the disk puts AA.TXT there.
        QVERIFY(session.DiskData.setCurrentRow(0));
        QCOMPARE(session.FileData.at(0).FileName, QStringLiteral("AA.TXT"));
    }

    void emptyCatalog_showsNothingAndShutsDownQuietly()
    {
        QTemporaryDir home;
        Session session(home.path(), m_standIns.services);
        session.readSettings();
        session.openCatalog();
        session.openViews();
        QCOMPARE(session.DiskData.rowCount(), 0);
        QCOMPARE(session.FileData.rowCount(), 0);
        QCOMPARE(session.FileData.diskId(), std::nullopt);
        QVERIFY(!session.zipLightOn());
        // Without a current disk, RequeryFiles must leave the order at Natural although a sort
        // column is set.
        session.FileSortColumn = 4;
        session.RequeryFiles();
        QCOMPARE(session.FileData.order(), FileOrder::Natural);
        ShutDownProgram(session);
        QVERIFY(m_standIns.messages.shown().isEmpty());
    }

    void typedNotes_areSavedOnMoveAndAtShutDown()
    {
        QTemporaryDir home;
        PrivateProfile::write(home.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Sounds"),
                              QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(home.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Sounds"),
                              QStringLiteral("EndProgram"), QStringLiteral("/wav/bye.wav"));
        StandIns standIns;
        Session session(home.path(), standIns.services);
        session.readSettings();
        session.openCatalog();
        Catalog &catalog = *session.catalog();
        const qint64 first = catalog.addDisk({0, QStringLiteral("first"), {}, {}, 0, {}});
        const qint64 second = catalog.addDisk({0, QStringLiteral("second"), {}, {}, 0, {}});
        const qint64 file =
            catalog.addFile({0, first, QStringLiteral("A.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        session.openViews();

        session.FileData.editDescription(QStringLiteral("file note"));
        session.DiskData.editDescription(QStringLiteral("disk note"));
        QVERIFY(session.DiskData.setCurrentRow(1)); // moving on saves the disk's and the file's notes
        // No move follows this edit, so it reaches the catalog only if ShutDownProgram saves it.
        session.DiskData.editDescription(QStringLiteral("second note"));
        ShutDownProgram(session);

        // The reference is used after ShutDownProgram, which therefore must leave the session's
        // catalog open and readable.
        QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
        QCOMPARE(disks[0].ID, first);
        QCOMPARE(disks[0].Description, QStringLiteral("disk note"));
        QCOMPARE(disks[1].ID, second);
        QCOMPARE(disks[1].Description, QStringLiteral("second note"));
        QCOMPARE(catalog.files(first, FileOrder::Natural).at(0).FileID, file);
        QCOMPARE(catalog.files(first, FileOrder::Natural).at(0).FileDesc, QStringLiteral("file note"));
        QCOMPARE(standIns.sound.played, QStringList{QStringLiteral("/wav/bye.wav")});
    }
};

// Starts a QCoreApplication only, so no test in this class may create a widget.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
