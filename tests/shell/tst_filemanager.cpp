#include "platform/qt/qtlauncher.h"
#include "shell/filemanager.h"
#include "shell/session.h"
#include "support/sessionfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The stand-ins with the real launcher, the sounds on and CallFM assigned.
struct Fixture
{
    // Declared before the session fixture, whose construction already uses it; members are
    // destroyed in reverse, so it also outlives that fixture.
    QtLauncher launcher;
    SessionFixture started{
        [this](SessionFixture &fixture) { return replacing(fixture.standIns.services, launcher); },
        [](SessionFixture &fixture) {
            fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
            fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("CallFM"), QStringLiteral("/wav/call.wav"));
        }};
    Session &session = started.session;
    StandIns &standIns = started.standIns;
};

} // namespace

// The file-manager command through the real launcher; a small program records the arguments it
// was started with. No shell stands between: "$HOME;ls" arrives as typed.
class TestFileManager final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void commandWithArguments_startsAsTyped()
    {
        Fixture fixture;
        const QString record = m_dir.filePath(QStringLiteral("args.txt"));
        // Set before the start, because a child process takes its environment from its parent at
        // that moment.
        qputenv("VOLDEX_RECORD_ARGS", QFile::encodeName(record));
        // The quotes around the program keep a path with spaces in one piece; those around "two
        // words" group one argument and are gone when it arrives.
        fixture.session.settings.FileManagerPath =
            QStringLiteral("\"%1\" /media/floppy \"two words\" $HOME;ls").arg(QStringLiteral(RECORDARGS));
        StartFileManager(fixture.session, nullptr);
        QCOMPARE(fixture.standIns.sound.played, QStringList{QStringLiteral("/wav/call.wav")});
        QVERIFY(fixture.standIns.messages.shown().isEmpty());
        // The program runs in its own process, so its file may appear only after StartFileManager
        // has returned.
        QTRY_VERIFY(QFile::exists(record));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("/media/floppy\ntwo words\n$HOME;ls\n"));
    }

    void notStartable_showsTheError_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("missing program") << m_dir.filePath(QStringLiteral("no-such-fm")) + QStringLiteral(" --tree");
        QTest::newRow("a folder") << m_dir.path();
    }

    void notStartable_showsTheError()
    {
        QFETCH(QString, commandLine);
        Fixture fixture;
        fixture.session.settings.FileManagerPath = commandLine;
        // The answer is lined up first, as the box is shown during the call.
        fixture.standIns.messages.expect(MessageBox::Ok);
        StartFileManager(fixture.session, nullptr);
        // The sound is played even when nothing can be started.
        QCOMPARE(fixture.standIns.sound.played, QStringList{QStringLiteral("/wav/call.wav")});
        QCOMPARE(fixture.standIns.messages.shown().size(), 1);
        const ScriptedMessageBox::Shown box = fixture.standIns.messages.shown().constFirst();
        QCOMPARE(box.text, QStringLiteral("Error starting your file manager!"));
        QCOMPARE(box.code, 16);
        QCOMPARE(box.title, QStringLiteral("Warning!"));
    }
};

// No widgets are created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
