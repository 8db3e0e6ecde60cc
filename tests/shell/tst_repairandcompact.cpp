/*
 * Runs RepairAndCompact against a session on temporary folders and checks what it leaves behind:
 * the catalog's rows and bytes, the files in its folders, the status texts, the sound and the
 * message box. makeSession builds the session with a recording message box, and startSession fills
 * it with two disks and puts the grids in a chosen order. A test then records the state before the
 * run, attaches a spy to the status line, calls RepairAndCompact and compares. The failing cases
 * put an obstacle in its way first and expect the catalog file to be unchanged byte for byte.
 */
#include "catalog/catalog.h"
#include "shell/session.h"
#include "shell/windows/repairandcompact.h"
#include "support/catalogfixtures.h"
#include "support/sessionfixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Hashes the raw bytes, a stricter test than comparing rows: a rewritten file with the same rows
// would most likely differ here.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Answers every box with OK and notes how many sounds had started when it opened.
class OrderedMessages final : public MessageBox
{
public:
    // The list is kept by reference, so sounds played later are seen too. It belongs to the
    // fixture and must exist whenever show is called.
    explicit OrderedMessages(const QStringList &sounds)
        : m_sounds(sounds)
    {}

    struct Shown
    {
        QString text;
        int code;
        QString title;
        // With one sound expected, 1 means it had started before the box opened and 0 that the box
        // came first.
        qsizetype soundsBefore;
    };

    Answer show(const QString &text, int code, const QString &title) override
    {
        // The size is read now, at the moment of opening. Reading it after the run could not tell
        // which came first.
        shown.append({text, code, title, m_sounds.size()});
        return Ok;
    }

    QList<Shown> shown;

private:
    const QStringList &m_sounds;
};

// One StatusLine::changed signal as a plain value; the defaulted comparison lets QCOMPARE check a
// whole list of them in order.
struct Status
{
    QString text;
    int displayMode;
    bool operator==(const Status &) const = default;
};

// A spy stores the arguments of each signal as a list of variants: here the text at index 0 and
// the mode at index 1.
QList<Status> statuses(const QSignalSpy &spy)
{
    QList<Status> result;
    for (const QList<QVariant> &arguments : spy) {
        result.append({arguments.at(0).toString(), arguments.at(1).toInt()});
    }
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it. A slot ending
// in _data fills the table for the slot of the same name, which then runs once per row.
class TestRepairAndCompact final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before m_fixture so that it is destroyed after it: the fixture's session is given
    // services that use this box.
    std::unique_ptr<OrderedMessages> m_messages;
    std::unique_ptr<SessionFixture> m_fixture;
    // ID of the disk with 900 free, set by startSession. It is the disk that the tests expect to
    // be current.
    qint64 m_roomy = 0;

    QString home() const { return m_fixture->home.path(); }
    QString elsewhere() const { return m_dir.filePath(QStringLiteral("elsewhere")); }

    // A session whose boxes are answered by OrderedMessages; prepare as SessionFixture takes it.
    void makeSession(const SessionFixture::Prepare &prepare = {})
    {
        // The box can only be made inside this callback, because it needs the sound list of the
        // fixture that is just being built. What the callback returns are the fixture's services
        // with this box in place of their own.
        m_fixture = std::make_unique<SessionFixture>(
            [this](SessionFixture &fixture) {
                m_messages = std::make_unique<OrderedMessages>(fixture.standIns.sound.played);
                return replacing(fixture.standIns.services, *m_messages);
            },
            prepare);
    }

    // Two disks, the roomier one first by free space; files, notes and archive entries.
    void startSession(bool catalogElsewhere)
    {
        makeSession([this, catalogElsewhere](SessionFixture &fixture) {
            fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
            fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("MaintainDB"), QStringLiteral("/fix.wav"));
            if (catalogElsewhere) {
                fixture.writeSetting(QStringLiteral("Paths"), QStringLiteral("DatabasePath"), elsewhere());
            }
        });
        Catalog &catalog = m_fixture->catalog();
        // Added first and first by name, but with 5 free against 900. Sorting by free space
        // therefore puts the second disk on row 0, and a lost sort order shows up as the wrong
        // current disk.
        const qint64 tight =
            catalog.addDisk({0, QStringLiteral("A tight"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 5, {"x"}});
        m_roomy =
            catalog.addDisk({0, QStringLiteral("b roomy"), QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 900, {}});
        catalog.addFile({0, tight, QStringLiteral("T.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        // ZZ.ZIP is logged before AA.TXT, so logging order and name order give different first
        // rows. The check on row 0 after the run depends on this.
        for (const char *name : {"ZZ.ZIP", "AA.TXT"}) {
            catalog.addFile({0, m_roomy, QLatin1String(name), QStringLiteral("A:\\"), 1, {}, true, false, {"n"}});
        }
        // Natural order returns the files as they were added, so index 0 is ZZ.ZIP, the archive
        // that gets the entry.
        const qint64 archive = catalog.files(m_roomy, FileOrder::Natural).at(0).FileID;
        addZipEntry(catalog, {0, archive, QStringLiteral("IN.TXT"), QStringLiteral("01/02/95"),
                              QStringLiteral("10:00:00"), 5, 9, QStringLiteral("Deflated"), QStringLiteral("c")});
        m_fixture->session.openViews();
        // Both grids are moved away from their plain order before the run, so that the test can
        // tell which order survives it and which is reset.
        m_fixture->session.DiskData.setOrder(DiskOrder::SpaceAvailableDescending);
        m_fixture->session.DiskData.refresh();
        m_fixture->session.FileSortColumn = 1;
        m_fixture->session.RequeryFiles();
    }

private Q_SLOTS:
    void init()
    {
        // m_dir lives as long as the test object, so a catalog left here by one test would be
        // found by the next.
        QDir(elsewhere()).removeRecursively();
        QDir().mkpath(elsewhere());
    }

    void cleanup()
    {
        // The session goes first, while the message box it was given still exists. The box's
        // destructor does not touch the sound list, which is gone by then.
        m_fixture.reset();
        m_messages.reset();
    }

    // With no disks logged the run must return before its first step: no status text, sound or
    // box, the file untouched and the catalog still open.
    void emptyCatalog_doesNothing()
    {
        makeSession();
        m_fixture->session.openViews();
        const QByteArray before = hashOf(m_fixture->session.settings.CatalogPath);
        QSignalSpy status(&m_fixture->session.StatBar, &StatusLine::changed);

        RepairAndCompact(m_fixture->session, nullptr);

        QCOMPARE(status.count(), 0);
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(m_fixture->standIns.sound.played.isEmpty());
        QCOMPARE(hashOf(m_fixture->session.settings.CatalogPath), before);
        QVERIFY(m_fixture->session.catalog());
        QVERIFY(!QFile::exists(home() + QStringLiteral("/newbase.mdb")));
    }

    void run_keepsEveryRowAndReopensTheViews_data()
    {
        QTest::addColumn<bool>("catalogElsewhere");
        QTest::newRow("catalog in the program folder") << false;
        QTest::newRow("catalog in another folder") << true;
    }

    void run_keepsEveryRowAndReopensTheViews()
    {
        QFETCH(bool, catalogElsewhere);
        startSession(catalogElsewhere);
        // A leftover newbase.mdb must not stop the run, and the file lists checked below show that
        // it is gone afterwards.
        QFile stale(home() + QStringLiteral("/newbase.mdb"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left by an interrupted run");
        stale.close();
        // A note typed into the current disk's box and not saved yet.
        QCOMPARE(m_fixture->session.DiskData.current().ID, m_roomy);
        m_fixture->session.DiskData.editDescription(QStringLiteral("typed"));
        // Dumped while the typed note is still only in the view, so it holds the old description.
        // Index 1, the second disk added, is then replaced by the row with "typed": the run has to
        // save the pending edit before it closes the catalog.
        QStringList expected = dumpRows(*m_fixture->session.catalog());
        // The label and serial empty, its dump's fields empty (no dump), then no image size and sums.
        expected.replace(1, QStringLiteral("DISKS|%1|b roomy|5¼|1.2 MB|900|typed|0|||||0|0|0|0|0|||||").arg(m_roomy));
        QSignalSpy status(&m_fixture->session.StatBar, &StatusLine::changed);

        RepairAndCompact(m_fixture->session, nullptr);

        QCOMPARE(dumpRows(m_fixture->session.settings.CatalogPath), expected);
        // The exact list proves that no newbase.mdb or other working file stays behind. With the
        // catalog at home it is voldex.ini and voldex.mdb, otherwise voldex.ini alone.
        QCOMPARE(QDir(home()).entryList(QDir::Files),
                 QStringList{QStringLiteral("voldex.ini")} +
                     (catalogElsewhere ? QStringList() : QStringList{QStringLiteral("voldex.mdb")}));
        if (catalogElsewhere) {
            QCOMPARE(QDir(elsewhere()).entryList(QDir::Files), QStringList{QStringLiteral("voldex.mdb")});
        }
        // The order is part of the check, and the empty text at the end clears the line.
        QCOMPARE(statuses(status), QList<Status>({{QStringLiteral("Closing database..."), 0},
                                                  {QStringLiteral("Repairing..."), 0},
                                                  {QStringLiteral("Compacting database..."), 0},
                                                  {QStringLiteral("Re-opening database..."), 0},
                                                  {QString(), 0}}));
        QCOMPARE(m_fixture->standIns.sound.played, QStringList{QStringLiteral("/fix.wav")});
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Database repaired and compacted!"));
        QCOMPARE(m_messages->shown[0].code, 64);
        QCOMPARE(m_messages->shown[0].title, QStringLiteral("Done!"));
        QCOMPARE(m_messages->shown[0].soundsBefore, 1);
        // The cursor pointer is null only when each override has been taken back, so a wait cursor
        // left on the stack fails here.
        QVERIFY(!QApplication::overrideCursor());
        // The disk grid keeps its order with its first disk current; that disk's files come as
        // they were logged, not in the file grid's name order.
        QCOMPARE(m_fixture->session.DiskData.order(), DiskOrder::SpaceAvailableDescending);
        QCOMPARE(m_fixture->session.DiskData.currentRow(), 0);
        QCOMPARE(m_fixture->session.DiskData.current().ID, m_roomy);
        QCOMPARE(m_fixture->session.FileData.diskId(), m_roomy);
        QCOMPARE(m_fixture->session.FileData.order(), FileOrder::Natural);
        QCOMPARE(m_fixture->session.FileData.at(0).FileName, QStringLiteral("ZZ.ZIP"));
    }

    void failingStep_leavesTheCatalogAsItWas_data()
    {
        // %home and %catalog stand for paths that are not known until the session exists; the test
        // fills them in. An empty systemText means that the wording is left open and only some
        // text is required.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("systemText");
        QTest::newRow("newbase.mdb cannot be removed") << "folder in the way"
                                                       << "compacting the database into %home/newbase.mdb"
                                                       << "";
        QTest::newRow("catalog in use") << "in use"
                                        << "putting the compacted copy in the place of %catalog"
                                        << "database is locked";
        QTest::newRow("read-only catalog folder") << "read-only"
                                                  << "putting the compacted copy in the place of %catalog"
                                                  << "";
    }

    void failingStep_leavesTheCatalogAsItWas()
    {
        QFETCH(QString, failure);
        QFETCH(QString, step);
        QFETCH(QString, systemText);
        // The catalog lies apart from the home folder, so its folder can be locked while
        // newbase.mdb can still be written at home. That lets the run get as far as replacing the
        // catalog.
        startSession(true);
        const QString temporary = home() + QStringLiteral("/newbase.mdb");
        const QStringList rows = dumpRows(*m_fixture->session.catalog());
        std::unique_ptr<Catalog> other;
        if (failure == QLatin1String("folder in the way")) {
            // A folder under the temporary file's name cannot be removed as a file, and the folder
            // inside it keeps it from being removed as an empty one.
            QVERIFY(QDir().mkpath(temporary + QStringLiteral("/inside")));
        } else if (failure == QLatin1String("in use")) {
            // A second connection takes SQLite's write lock at once with BEGIN IMMEDIATE and
            // leaves its update uncommitted. It is held in a variable outside this branch so that
            // the lock lasts through the run.
            other = Catalog::open(m_fixture->session.settings.CatalogPath);
            QSqlQuery lock(other->database());
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(lock.exec(QStringLiteral("UPDATE DISKS SET Description = 'meanwhile'")));
        } else {
            QVERIFY(QFile::setPermissions(elsewhere(), QFile::ReadOwner | QFile::ExeOwner));
            // Permission bits do not stop a superuser, so the obstacle would not exist. The rights
            // are restored before skipping so that init can empty the folder.
            if (QFileInfo(elsewhere()).isWritable()) {
                QFile::setPermissions(elsewhere(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("permissions do not bind this user");
            }
        }
        const QByteArray before = hashOf(m_fixture->session.settings.CatalogPath);
        QSignalSpy status(&m_fixture->session.StatBar, &StatusLine::changed);

        RepairAndCompact(m_fixture->session, nullptr);

        // Comes before the checks, because a failed QCOMPARE returns at once and would leave a
        // read-only folder to the next init.
        QFile::setPermissions(elsewhere(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(m_messages->shown.size(), 1);
        const QString text = m_messages->shown[0].text;
        step.replace(QStringLiteral("%home"), home())
            .replace(QStringLiteral("%catalog"), m_fixture->session.settings.CatalogPath);
        QVERIFY2(text.startsWith(QStringLiteral("Repair and compact stopped while ") + step + QStringLiteral(":\n")),
                 qPrintable(text));
        // Section 1 is everything after the first line break, the part below the sentence that
        // names the step.
        QVERIFY2(text.section(QLatin1Char('\n'), 1).size() > 0, "the system's text is missing");
        if (!systemText.isEmpty()) {
            QCOMPARE(text.section(QLatin1Char('\n'), 1), systemText);
        }
        QCOMPARE(m_messages->shown[0].code, 16);
        QVERIFY(m_fixture->standIns.sound.played.isEmpty());
        QCOMPARE(hashOf(m_fixture->session.settings.CatalogPath), before);
        // Either the obstacle folder is still there or nothing is; a half-finished copy would be a
        // plain file and fail.
        QVERIFY(QFileInfo(temporary).isDir() || !QFileInfo::exists(temporary));
        // Only the last status is compared, since the ones before it depend on how far the run
        // got.
        QCOMPARE(statuses(status).constLast(), Status({QString(), 0}));
        // The views hold the catalog again, and it is the same catalog.
        QCOMPARE(m_fixture->session.DiskData.rowCount(), 2);
        // Two files belong to the roomy disk; the other disk would show one, so this also tells
        // which disk is current.
        QCOMPARE(m_fixture->session.FileData.rowCount(), 2);
        // Closing the second connection rolls back its "meanwhile" update and frees the lock, so
        // the rows read next are the committed ones.
        other.reset();
        QCOMPARE(dumpRows(m_fixture->session.settings.CatalogPath), rows);
        QDir(temporary).removeRecursively();
    }
};

QTEST_MAIN(TestRepairAndCompact)
#include "tst_repairandcompact.moc"
