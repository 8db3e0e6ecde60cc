// The voldex program's command line, run as a program: --help and --version with no display at
// all, a command line it refuses, and --catalog in an offscreen run.

#include "catalog/catalog.h"
#include "platform/privateprofile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The environment of a run with no window system: no display, no platform plugin named.
QProcessEnvironment withoutDisplay(const QString &home)
{
    // Starting from the test's own environment keeps the rest of it, such as PATH; only the names
    // below are taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QLatin1String(name));
    }
    // Both kinds of test look into this folder afterwards to see what a run left behind.
    environment.insert(QStringLiteral("VOLDEX_HOME"), home);
    return environment;
}

// Whether the process holds the file open.
bool holdsOpen(qint64 pid, const QString &path)
{
    // On Linux this folder holds one symbolic link for each descriptor the process has open. Once
    // the process is gone the folder is too, the list is empty and the answer is false.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed for the links to sockets and pipes, which lead to no ordinary file.
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        // The kernel gives the resolved path, so the path passed in must be absolute and lead
        // through no symbolic link.
        if (descriptor.symLinkTarget() == path) {
            return true;
        }
    }
    return false;
}

} // namespace

// Each test starts the built program as a process of its own, with a temporary folder as its home,
// and judges it from outside: by its output, its exit code and the files it opens or leaves.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An expected text ending in a line break is the whole output; one without is only a part to
    // be found in the usage text.
    void answers_withoutStartingTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << "Voldex 2.0\n";
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << "Voldex 2.0\n";
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << "--catalog <PATH|URL>";
        QTest::newRow("--help after Qt's -style")
            << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--help")}
            << "--catalog <PATH|URL>";
    }

    // With no display a window could not start: the answer shows none was tried.
    void answers_withoutStartingTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QTemporaryDir home;
        // Declared after the folder, so destroyed before it: when a check fails early, QProcess
        // kills a program still running before its home is removed.
        QProcess process;
        process.setProcessEnvironment(withoutDisplay(home.path()));
        process.start(QStringLiteral(VOLDEX_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Compared ahead of the exit code, so that a failing run reports its own error message
        // first.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        if (expected.endsWith(QLatin1Char('\n'))) {
            QCOMPARE(out, expected);
        } else {
            QVERIFY2(out.startsWith(QLatin1String("Usage: ")) && out.contains(expected), qPrintable(out));
        }
        // The folder began empty, so whatever is in it would have been written by the run.
        QVERIFY(QDir(home.path()).isEmpty());
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << "Unknown option 'bogus'.";
        QTest::newRow("no path") << QStringList{QStringLiteral("--catalog")} << "Missing value after '--catalog'.";
        QTest::newRow("an argument") << QStringList{QStringLiteral("extra")} << "Unexpected argument \"extra\".";
    }

    // A bad command line ends with the problem and a pointer to the help on standard error, exit
    // code 2, and nothing written to the home folder.
    void refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment environment = withoutDisplay(home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VOLDEX_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(30000));
        // The offscreen platform may warn about the run-time folder first.
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.endsWith(problem + QStringLiteral("\nRun voldex --help for the options.\n")), qPrintable(err));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(QDir(home.path()).isEmpty());
    }

    // A path relative to the working folder; the catalog voldex.ini names is not made or opened.
    void catalog_opensTheCatalogNamed()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString named = dir.filePath(QStringLiteral("named"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(named));
        // The settings name another folder on purpose: were the option ignored, the catalog would
        // turn up there and the last checks would see it.
        PrivateProfile::write(home + QStringLiteral("/voldex.ini"), QStringLiteral("Paths"),
                              QStringLiteral("DatabasePath"), named);
        const QString picked = dir.filePath(QStringLiteral("picked.db"));
        Catalog::create(picked);

        QProcess process;
        QProcessEnvironment environment = withoutDisplay(home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // The program gets only the bare name picked.db, which leads to the right file only from
        // this folder.
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(VOLDEX_PROGRAM), {QStringLiteral("--catalog"), QStringLiteral("picked.db")});
        QVERIFY(process.waitForStarted());
        // The catalog is opened some time after the start, so the descriptors are looked at again
        // and again for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), picked), 30000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        // Waiting for the end comes before the checks below, so that no file can still appear
        // after them.
        QVERIFY(process.waitForFinished(30000));
        QVERIFY(!QFile::exists(named + QStringLiteral("/voldex.mdb")));
        QVERIFY(!QFile::exists(home + QStringLiteral("/voldex.mdb")));
    }
};

// The test itself needs no window system, only the programs it starts may; a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
