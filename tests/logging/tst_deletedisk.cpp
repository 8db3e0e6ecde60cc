#include "catalog/catalog.h"
#include "logging/windows/deletedisk.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/catalogfixtures.h"
#include "support/standins.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QTemporaryDir>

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
    QTemporaryDir m_home;
    std::unique_ptr<StandIns> m_standIns;
    std::unique_ptr<WatchedMessages> m_messages;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<Session> m_session;

    Catalog &catalog() { return *m_session->catalog(); }
    qint64 addDisk(const QString &name) { return catalog().addDisk({0, name, {}, {}, 0, {}}); }
    qint64 addFile(qint64 disk, const QString &name)
    {
        return catalog().addFile({0, disk, name, QStringLiteral("A:\\"), 1, {}, true, true, {}});
    }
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
        m_standIns->messages.expect(answer);
        DeleteCurrentDisk(*m_session, nullptr);
        QVERIFY(m_standIns->messages.allAnswered());
        QVERIFY(!QApplication::overrideCursor());
    }

private Q_SLOTS:
    void init()
    {
        m_standIns = std::make_unique<StandIns>();
        m_messages = std::make_unique<WatchedMessages>(m_standIns->messages);
        m_services = std::make_unique<Services>(replacing(m_standIns->services, *m_messages));
        m_session = std::make_unique<Session>(m_home.filePath(testCaseName()), *m_services);
        QDir().mkpath(m_session->programFolder);
        const QString settings = m_session->settingsPath();
        PrivateProfile::write(settings, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(settings, QStringLiteral("Sounds"), QStringLiteral("DeleteDisk"),
                              QStringLiteral("delete.wav"));
        m_session->readSettings();
        m_session->openCatalog();
    }

    void cleanup()
    {
        m_session.reset();
        m_services.reset();
        m_messages.reset();
        m_standIns.reset();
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
        const QStringList rest = dumpRows(catalog());
        const qint64 doomed = addDisk(QStringLiteral("A doomed disk"));
        if (withFiles) {
            const qint64 archive = addFile(doomed, QStringLiteral("DOOM.ZIP"));
            addEntry(archive, QStringLiteral("doom.exe"));
            addEntry(archive, QStringLiteral("doom.wad"));
            addFile(doomed, QStringLiteral("README.TXT"));
        }
        m_session->openViews();
        QCOMPARE(m_session->DiskData.current().ID, doomed);

        deleteCurrent(MessageBox::Ok);
        QCOMPARE(dumpRows(catalog()), rest);
        QCOMPARE(m_standIns->messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{QStringLiteral("This will permanently delete all info\nrelated "
                                                                   "to the \"A doomed disk\" disk.\n\nClick OK to "
                                                                   "continue or Cancel to abort\nthe operation."),
                                                    49, QStringLiteral("Confirm")}}));
        QCOMPARE(m_standIns->sound.played, QStringList{"delete.wav"}); // and none at the end
        // The views move to the first disk left.
        QCOMPARE(m_session->DiskData.rowCount(), 1);
        QCOMPARE(m_session->DiskData.current().ID, kept);
        QCOMPARE(m_session->FileData.diskId(), kept);
        QCOMPARE(m_session->FileData.rowCount(), 2);
    }

    void deletingTheLastDisk_emptiesBothViews()
    {
        const qint64 disk = addDisk(QStringLiteral("Only"));
        addFile(disk, QStringLiteral("ONE.TXT"));
        addFile(disk, QStringLiteral("TWO.TXT"));
        m_session->openViews();
        QCOMPARE(m_session->FileData.rowCount(), 2);
        deleteCurrent(MessageBox::Ok);
        QCOMPARE(m_session->DiskData.rowCount(), 0);
        QCOMPARE(m_session->DiskData.currentRow(), -1);
        QCOMPARE(m_session->FileData.rowCount(), 0);
        QCOMPARE(m_session->FileData.currentRow(), -1);
        QVERIFY(dumpRows(catalog()).isEmpty());
        // With nothing left to delete the command does nothing, and asks nothing.
        DeleteCurrentDisk(*m_session, nullptr);
        QCOMPARE(m_standIns->messages.shown().size(), 1);
    }

    void cancel_changesNothingAndNeverShowsTheHourglass()
    {
        const qint64 disk = addDisk(QStringLiteral("Kept"));
        addEntry(addFile(disk, QStringLiteral("KEPT.ZIP")), QStringLiteral("kept.txt"));
        m_session->openViews();
        const QStringList before = dumpRows(catalog());
        deleteCurrent(MessageBox::Cancel);
        QCOMPARE(m_messages->hourglass, QList<bool>{false});
        QCOMPARE(dumpRows(catalog()), before);
        QCOMPARE(m_session->DiskData.current().ID, disk);
        QCOMPARE(m_session->FileData.rowCount(), 1);
    }
};

QTEST_MAIN(TestDeleteDisk)
#include "tst_deletedisk.moc"
