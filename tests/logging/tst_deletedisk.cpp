/*
 * Runs the delete command on a session and checks the rows left in the catalog, where the views
 * move to, and the question with its sound and hourglass. The message boxes pass through
 * WatchedMessages, which notes the cursor state and hands the call on to the fixture's scripted
 * answers. A test fills the catalog first and calls openViews() afterwards, because the command
 * works on the current row of the disk view. deleteCurrent() queues the answer before it runs the
 * command, as the box is answered while the command is still running.
 */
#include "catalog/catalog.h"
#include "logging/windows/deletedisk.h"
#include "shell/session.h"
#include "support/catalogfixtures.h"
#include "support/sessionfixture.h"
#include "support/zipfixture.h"

#include <QApplication>

namespace {

// Answers through the scripted boxes and notes, for each box, whether the hourglass showed.
class WatchedMessages final : public MessageBox
{
public:
    explicit WatchedMessages(ScriptedMessageBox &answers)
        : m_answers(answers)
    {}
    Answer show(const QString &text, int code, const QString &title) override
    {
        // overrideCursor() is null while no override cursor is set. The state is noted before the
        // answer is given, so it is the one the user would see behind the box.
        hourglass.append(QApplication::overrideCursor() != nullptr);
        return m_answers.show(text, code, title);
    }
    QList<bool> hourglass;

private:
    ScriptedMessageBox &m_answers;
};

} // namespace

class TestDeleteDisk final : public QObject
{
    Q_OBJECT

private:
    // The session is built on services that refer to this object. It is declared first so that it
    // outlives the fixture, the same order that cleanup() follows.
    std::unique_ptr<WatchedMessages> m_messages;
    std::unique_ptr<SessionFixture> m_fixture;

    Catalog &catalog() { return m_fixture->catalog(); }
    qint64 addDisk(const QString &name) { return m_fixture->addDisk(name); }
    // An archive whose entries are logged.
    qint64 addFile(qint64 disk, const QString &name) { return m_fixture->addFile(disk, name, 1, {}, true); }
    // Takes a bare file ID, so entries can also be logged for an archive that has no row.
    void addEntry(qint64 fileId, const QString &name)
    {
        ZipEntryRecord entry;
        entry.FileID = fileId;
        entry.ItemFileName = name;
        addZipEntry(catalog(), entry);
    }
    // Deletes the current disk, answering its question with answer.
    void deleteCurrent(MessageBox::Answer answer)
    {
        m_fixture->standIns.messages.expect(answer);
        DeleteCurrentDisk(m_fixture->session, nullptr);
        QVERIFY(m_fixture->standIns.messages.allAnswered());
        // Whatever the answer was, the hourglass must be gone when the command returns.
        QVERIFY(!QApplication::overrideCursor());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<SessionFixture>(
            [this](SessionFixture &fixture) {
                m_messages = std::make_unique<WatchedMessages>(fixture.standIns.messages);
                return replacing(fixture.standIns.services, *m_messages);
            },
            [](SessionFixture &fixture) {
                fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
                fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("DeleteDisk"),
                                     QStringLiteral("delete.wav"));
            });
    }

    void cleanup()
    {
        m_fixture.reset();
        m_messages.reset();
    }

    void delete_removesTheDiskAndWhatIsRecordedForIt_data()
    {
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("disk with files and archives") << true;
        QTest::newRow("disk without files") << false;
    }

    void delete_removesTheDiskAndWhatIsRecordedForIt()
    {
        QFETCH(bool, withFiles);
        const qint64 kept = addDisk(QStringLiteral("Kept"));
        addEntry(addFile(kept, QStringLiteral("KEPT.ZIP")), QStringLiteral("kept.txt"));
        addFile(kept, QStringLiteral("ALSO.TXT"));
        // Entries an earlier update left behind when it swept their archive's row.
        addEntry(9999, QStringLiteral("orphan.txt"));
        // Taken before the doomed disk is added: deleting that disk must bring the catalog back to
        // exactly these rows.
        const QStringList rest = dumpRows(catalog());
        // Added last, yet it is the disk the views open on, as its name sorts before "Kept". The
        // check after openViews() makes sure that the delete hits this disk.
        const qint64 doomed = addDisk(QStringLiteral("A doomed disk"));
        if (withFiles) {
            const qint64 archive = addFile(doomed, QStringLiteral("DOOM.ZIP"));
            addEntry(archive, QStringLiteral("doom.exe"));
            addEntry(archive, QStringLiteral("doom.wad"));
            addFile(doomed, QStringLiteral("README.TXT"));
        }
        m_fixture->session.openViews();
        QCOMPARE(m_fixture->session.DiskData.current().ID, doomed);

        deleteCurrent(MessageBox::Ok);
        QCOMPARE(dumpRows(catalog()), rest);
        QCOMPARE(m_fixture->standIns.messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{QStringLiteral("This will permanently delete all info\nrelated "
                                                                   "to the \"A doomed disk\" disk.\n\nClick OK to "
                                                                   "continue or Cancel to abort\nthe operation."),
                                                    49, QStringLiteral("Confirm")}}));
        QCOMPARE(m_fixture->standIns.sound.played, QStringList{"delete.wav"}); // and none at the end
        // The views move to the first disk left.
        QCOMPARE(m_fixture->session.DiskData.rowCount(), 1);
        QCOMPARE(m_fixture->session.DiskData.current().ID, kept);
        QCOMPARE(m_fixture->session.FileData.diskId(), kept);
        // KEPT.ZIP and ALSO.TXT; the entry inside the archive is no row of this view.
        QCOMPARE(m_fixture->session.FileData.rowCount(), 2);
    }

    void deletingTheLastDisk_emptiesBothViews()
    {
        const qint64 disk = addDisk(QStringLiteral("Only"));
        addFile(disk, QStringLiteral("ONE.TXT"));
        addFile(disk, QStringLiteral("TWO.TXT"));
        m_fixture->session.openViews();
        QCOMPARE(m_fixture->session.FileData.rowCount(), 2);
        deleteCurrent(MessageBox::Ok);
        QCOMPARE(m_fixture->session.DiskData.rowCount(), 0);
        // An empty view has no current row and reports -1, which is how the next command finds
        // nothing to delete.
        QCOMPARE(m_fixture->session.DiskData.currentRow(), -1);
        QCOMPARE(m_fixture->session.FileData.rowCount(), 0);
        QCOMPARE(m_fixture->session.FileData.currentRow(), -1);
        QVERIFY(dumpRows(catalog()).isEmpty());
        // With nothing left to delete the command does nothing, and asks nothing.
        DeleteCurrentDisk(m_fixture->session, nullptr);
        // Still the one box from the delete above: the second command got no queued answer and
        // needed none.
        QCOMPARE(m_fixture->standIns.messages.shown().size(), 1);
    }

    void cancel_changesNothingAndNeverShowsTheHourglass()
    {
        const qint64 disk = addDisk(QStringLiteral("Kept"));
        addEntry(addFile(disk, QStringLiteral("KEPT.ZIP")), QStringLiteral("kept.txt"));
        m_fixture->session.openViews();
        const QStringList before = dumpRows(catalog());
        deleteCurrent(MessageBox::Cancel);
        // One element means that one box was shown, and false that the hourglass was not yet up
        // while it asked. deleteCurrent() has checked the cursor once more after the command
        // returned.
        QCOMPARE(m_messages->hourglass, QList<bool>{false});
        QCOMPARE(dumpRows(catalog()), before);
        QCOMPARE(m_fixture->session.DiskData.current().ID, disk);
        QCOMPARE(m_fixture->session.FileData.rowCount(), 1);
    }
};

QTEST_MAIN(TestDeleteDisk)
#include "tst_deletedisk.moc"
