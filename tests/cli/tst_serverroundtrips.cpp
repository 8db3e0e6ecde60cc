// The round trips voldex-cli makes to a catalog on the tests' PostgreSQL server, counted in the
// server's own log of the statements it ran: an add, a search and the duplicates each take a
// number of statements that does not grow with the rows they write or read.

#include "support/clirun.h"
#include "support/serverfixture.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The statements the server logged for the database so far: one "statement:" line each (a
// statement's text may go on over further lines, which the log does not prefix).
qsizetype loggedStatements()
{
    QFile folder(qEnvironmentVariable("VOLDEX_TEST_SERVER") + QStringLiteral("/folder"));
    if (!folder.open(QIODevice::ReadOnly)) {
        return -1;
    }
    QFile log(QString::fromUtf8(folder.readAll()).trimmed() + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression statement(QStringLiteral("^\\S.* LOG:  (statement|execute [^:]*): "),
                                              QRegularExpression::MultilineOption);
    qsizetype count = 0;
    for (auto match = statement.globalMatch(QString::fromUtf8(log.readAll())); match.hasNext(); match.next()) {
        ++count;
    }
    return count;
}

// What the commands cost in statements on a catalog of a medium of this many files in one
// folder and this many archives of ten entries each, added twice (so that every file and entry
// has a copy on the other disk).
struct Statements
{
    qsizetype add = 0;
    qsizetype search = 0;
    qsizetype duplicates = 0;
};

} // namespace

class TestServerRoundTrips : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static constexpr int entriesPerArchive = 10;

    // The statements a command ran on the server, checked to have ended well, with its standard
    // output's lines.
    qsizetype statementsOf(const QStringList &arguments, qsizetype expectedLines = -1)
    {
        const qsizetype before = loggedStatements();
        const CliRun::Result result =
            CliRun::finish(CliRun::start(this, m_dir.filePath(QStringLiteral("home")), arguments));
        const qsizetype after = loggedStatements();
        if (result.status != 0 || before < 0) {
            qWarning("%s: %s", qPrintable(arguments.join(u' ')), qPrintable(result.err));
            return -1;
        }
        if (expectedLines >= 0 && result.out.count(u'\n') != expectedLines) {
            qWarning("%s printed %lld lines, not %lld", qPrintable(arguments.join(u' ')),
                     qlonglong(result.out.count(u'\n')), qlonglong(expectedLines));
            return -1;
        }
        return after - before;
    }

    bool countFor(const QString &name, int files, int archives, Statements &counted)
    {
        const QString medium = m_dir.filePath(name);
        for (int file = 0; file < files; ++file) {
            writeMediumFile(medium + QStringLiteral("/F%1.DAT").arg(file, 5, 10, QLatin1Char('0')),
                            QByteArray::number(file));
        }
        for (int archive = 0; archive < archives; ++archive) {
            QList<CraftedEntry> entries;
            for (int entry = 0; entry < entriesPerArchive; ++entry) {
                entries.append({QStringLiteral("E%1.TXT").arg(entry).toLatin1(), QByteArray::number(archive)});
            }
            writeMediumFile(medium + QStringLiteral("/ZIPS/A%1.ZIP").arg(archive), craftZip(entries));
        }
        const QString url = TestServer::freshDatabase(name);
        if (url.isEmpty() ||
            !TestServer::exec(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(name))) {
            return false;
        }
        const QStringList catalog{QStringLiteral("--catalog"), url};
        // The catalog is made by a command of its own, which the counts leave out.
        if (statementsOf(catalog + QStringList{QStringLiteral("stats")}) < 0) {
            return false;
        }
        counted.add = statementsOf(catalog + QStringList{QStringLiteral("add"), QStringLiteral("ONE"),
                                                         QStringLiteral("--medium"), medium, QStringLiteral("--zip")});
        if (statementsOf(catalog + QStringList{QStringLiteral("add"), QStringLiteral("TWO"), QStringLiteral("--medium"),
                                               medium, QStringLiteral("--zip")}) < 0) {
            return false;
        }
        // Every file and entry on both disks, under the heading.
        counted.search =
            statementsOf(catalog + QStringList{QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("*")},
                         1 + 2 * (files + archives + archives * entriesPerArchive));
        counted.duplicates = statementsOf(catalog + QStringList{QStringLiteral("duplicates")});
        qInfo("%d files, %d archives: add %lld, search %lld, duplicates %lld statements", files, archives,
              qlonglong(counted.add), qlonglong(counted.search), qlonglong(counted.duplicates));
        return counted.add > 0 && counted.search > 0 && counted.duplicates > 0;
    }

private Q_SLOTS:
    // A catalog twenty times the size of another costs each command a few statements more per
    // thousand rows at most; a statement for each row, disk or archive would cost thousands.
    void statementsDoNotGrowWithTheRows()
    {
        VOLDEX_SERVER_DATABASE(probe, QStringLiteral("voldex_trips_probe"));
        QVERIFY(m_dir.isValid());
        Statements small;
        Statements large;
        QVERIFY(countFor(QStringLiteral("voldex_trips_small"), 1000, 10, small));
        QVERIFY(countFor(QStringLiteral("voldex_trips_large"), 20000, 200, large));
        // The rows added, and those searched and compared (each on both disks).
        const qsizetype moreRows = (20000 + 200 * (1 + entriesPerArchive)) - (1000 + 10 * (1 + entriesPerArchive));
        const qsizetype fewPerThousand = 3 * moreRows / 1000;
        QVERIFY2(large.add - small.add <= fewPerThousand,
                 qPrintable(QStringLiteral("add: %1 and %2").arg(small.add).arg(large.add)));
        QVERIFY2(large.search - small.search <= fewPerThousand,
                 qPrintable(QStringLiteral("search: %1 and %2").arg(small.search).arg(large.search)));
        QVERIFY2(large.duplicates - small.duplicates <= fewPerThousand,
                 qPrintable(QStringLiteral("duplicates: %1 and %2").arg(small.duplicates).arg(large.duplicates)));
    }
};

QTEST_GUILESS_MAIN(TestServerRoundTrips)
#include "tst_serverroundtrips.moc"
