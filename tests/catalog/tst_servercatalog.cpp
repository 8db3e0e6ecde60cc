// A catalog in a database on the tests' PostgreSQL server, opened by the program's own
// connections: made on first use, refused over other tables, counters shared by connections, a
// lost connection, disks held by an update, and notes changed by two people at once.

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "catalog/compaction.h"
#include "catalog/disks.h"
#include "catalog/notes.h"
#include "catalog/serverengine.h"
#include "catalog/statements.h"
#include "support/serverfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The text of the CatalogError that opening throws, empty when it opens.
QString openingRefusal(const QString &url)
{
    try {
        Catalog::open(url);
    } catch (const CatalogError &error) {
        return error.text();
    }
    return {};
}

qint64 backendOf(const Catalog &catalog)
{
    QSqlQuery query(catalog.database());
    return query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

class TestServerCatalog final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void madeOnFirstUse()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_made"));
        {
            const auto made = Catalog::open(url);
            QCOMPARE(made->notice(), QStringLiteral("The catalog %1 was made on the server.").arg(url));
            QVERIFY(made->hasSearchIndex());
            QCOMPARE(made->addDisk({0, QStringLiteral("ONE"), {}, {}, 0, {}}), 1);
        }
        const auto again = Catalog::open(url);
        QVERIFY(again->notice().isEmpty());
        QCOMPARE(countDisks(*again), 1);
    }

    // The folder of the server's socket as the host, percent-encoded as libpq writes it.
    void reachedThroughItsSocketFolder()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_socket"));
        QFile folderFile(qEnvironmentVariable("VOLDEX_TEST_SERVER") + QStringLiteral("/folder"));
        QVERIFY(folderFile.open(QIODevice::ReadOnly));
        const QString folder = QString::fromUtf8(folderFile.readAll()).trimmed();
        const QUrl overTcp(url);
        const QString overSocket = QStringLiteral("postgresql://%1@%2:%3%4")
                                       .arg(overTcp.userName(), QString::fromLatin1(QUrl::toPercentEncoding(folder)),
                                            QString::number(overTcp.port()), overTcp.path());
        QVERIFY2(overSocket.contains(QLatin1String("@%2F")), qPrintable(overSocket));
        QCOMPARE(Catalog::open(overSocket)->addDisk({0, QStringLiteral("ONE"), {}, {}, 0, {}}), 1);
        QCOMPARE(countDisks(*Catalog::open(url)), 1);
    }

    void refusedOverOtherTables_data()
    {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("missing");
        QTest::newRow("a table of another program")
            << QStringLiteral("CREATE TABLE Files (Name TEXT)") << QStringLiteral("no table DISKS");
        QTest::newRow("a column missing")
            << QStringLiteral("CREATE TABLE DISKS (ID BIGINT, DiskName TEXT, Format TEXT, Capacity TEXT, "
                              "SpaceAvailable BIGINT); CREATE TABLE Files (FileID BIGINT); "
                              "CREATE TABLE ZipInfo (ItemID BIGINT)")
            << QStringLiteral("DISKS has no column Description");
    }

    void refusedOverOtherTables()
    {
        QFETCH(QString, tables);
        QFETCH(QString, missing);
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_foreign"));
        QVERIFY(TestServer::exec(tables, QStringLiteral("voldex_foreign")));
        const QString refusal = openingRefusal(url);
        QVERIFY2(refusal.startsWith(
                     QStringLiteral("The database of %1 holds tables that are not a Voldex catalog's.").arg(url)),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(missing), qPrintable(refusal));
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("problem");
        QTest::newRow("password in the URL")
            << QStringLiteral("postgresql://ann:secret@127.0.0.1:1/voldex") << QStringLiteral("~/.pgpass");
        QTest::newRow("no database") << QStringLiteral("postgresql://ann@127.0.0.1:1/")
                                     << QStringLiteral("names no database");
        QTest::newRow("no server there") << QStringLiteral("postgresql://ann@127.0.0.1:1/voldex")
                                         << QStringLiteral("cannot be reached");
    }

    // Refused before anything is asked of a server; a password is never repeated.
    void refusedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, problem);
        const QString refusal = openingRefusal(url);
        QVERIFY2(refusal.contains(problem), qPrintable(refusal));
        QVERIFY(!refusal.contains(QLatin1String("secret")));
    }

    void passwordFromTheUsualSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none") << QStringLiteral("none") << false;
        QTest::newRow("PGPASSWORD") << QStringLiteral("PGPASSWORD") << true;
        QTest::newRow("password file") << QStringLiteral("pgpass") << true;
        QTest::newRow("asked") << QStringLiteral("prompt") << true;
        QTest::newRow("asked, none given") << QStringLiteral("no answer") << false;
    }

    // A role that signs in with a password: libpq finds it in PGPASSWORD or the password file,
    // or the program asks; the catalog is made by the database's owner, pg_trgm included, as the
    // README's steps set a server up.
    void passwordFromTheUsualSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, opens);
        VOLDEX_SERVER_DATABASE(admin, QStringLiteral("voldex_signin"));
        QVERIFY(TestServer::exec(QStringLiteral("DROP ROLE IF EXISTS voldex_password")));
        QVERIFY(TestServer::exec(QStringLiteral("CREATE ROLE voldex_password LOGIN PASSWORD 'opensesame'")));
        QVERIFY(TestServer::exec(QStringLiteral("ALTER DATABASE voldex_signin OWNER TO voldex_password")));
        QUrl address(admin);
        address.setUserName(QStringLiteral("voldex_password"));
        const QString url = address.toString();

        const QString passwordFile = m_dir.filePath(QStringLiteral("pgpass"));
        QFile::remove(passwordFile);
        qputenv("PGPASSFILE", passwordFile.toLocal8Bit());
        qunsetenv("PGPASSWORD");
        QStringList asked;
        const auto cleanup = qScopeGuard([] {
            qunsetenv("PGPASSWORD");
            qunsetenv("PGPASSFILE");
            setServerPasswordPrompt({});
        });
        if (source == QLatin1String("PGPASSWORD")) {
            qputenv("PGPASSWORD", "opensesame");
        } else if (source == QLatin1String("pgpass")) {
            QFile file(passwordFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QStringLiteral("127.0.0.1:%1:voldex_signin:voldex_password:opensesame\n").arg(address.port()).toUtf8());
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (source == QLatin1String("prompt") || source == QLatin1String("no answer")) {
            const bool answer = source == QLatin1String("prompt");
            setServerPasswordPrompt([&asked, answer](const QString &server) -> std::optional<QString> {
                asked.append(server);
                return answer ? std::optional<QString>(QStringLiteral("opensesame")) : std::nullopt;
            });
        }
        const QString refusal = openingRefusal(url);
        if (opens) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            const auto catalog = Catalog::open(url);
            QVERIFY(catalog->hasSearchIndex());
            QCOMPARE(catalog->addDisk({0, QStringLiteral("MINE"), {}, {}, 0, {}}), 1);
        } else {
            QVERIFY2(refusal.startsWith(
                         QStringLiteral("The catalog %1 cannot be opened: its server asks for a password").arg(url)),
                     qPrintable(refusal));
        }
        if (source.startsWith(QLatin1String("prompt")) || source == QLatin1String("no answer")) {
            QCOMPARE(asked.first(), url);
        }
    }

    // Two connections add disks in turn: each gets the next counter of the server's sequence, and
    // a deleted disk's counter is never handed out again.
    void countersAreTheServers()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_counters"));
        const auto one = Catalog::open(url);
        const auto two = Catalog::open(url);
        QCOMPARE(one->addDisk({0, QStringLiteral("A"), {}, {}, 0, {}}), 1);
        QCOMPARE(two->addDisk({0, QStringLiteral("B"), {}, {}, 0, {}}), 2);
        deleteDisk(*two, 2);
        QCOMPARE(one->addDisk({0, QStringLiteral("C"), {}, {}, 0, {}}), 3);
        QCOMPARE(one->engine().counters(*one).value(QStringLiteral("DISKS")), 3);
    }

    // The server ends the connection in the middle of a unit of work: it is undone, the failure
    // says so, and the next command connects again. The failure is all that is said: no warning
    // of Qt's driver for the undo or the statements prepared on the connection lost.
    void lostConnection()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_lost"));
        const auto catalog = Catalog::open(url);
        catalog->addDisk({0, QStringLiteral("KEPT"), {}, {}, 0, {}});
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QString failure;
        try {
            CatalogTransaction work(*catalog);
            QSqlQuery prepared =
                CatalogStatements::prepare(*catalog, QStringLiteral("SELECT ID FROM DISKS WHERE ID = ?"));
            catalog->addDisk({0, QStringLiteral("UNDONE"), {}, {}, 0, {}});
            QVERIFY(TestServer::exec(QStringLiteral("SELECT pg_terminate_backend(?)"), QStringLiteral("postgres"),
                                     {backendOf(*catalog)}));
            catalog->addDisk({0, QStringLiteral("AFTER"), {}, {}, 0, {}});
            work.commit();
        } catch (const CatalogError &error) {
            failure = error.text();
        }
        QVERIFY2(failure.startsWith(QLatin1String("The connection to the catalog's server was lost: what the command "
                                                  "had changed is undone.")),
                 qPrintable(failure));
        const QList<DiskRecord> disks = catalog->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks.first().DiskName, QStringLiteral("KEPT"));
        catalog->addDisk({0, QStringLiteral("NEXT"), {}, {}, 0, {}});
        QCOMPARE(countDisks(*catalog), 2);
    }

    // A disk held by one program's unit of work is refused to another's, naming the holder;
    // once the work ends, it can be held again.
    void heldDisk()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_held"));
        const auto one = Catalog::open(url);
        const auto two = Catalog::open(url);
        const qint64 disk = one->addDisk({0, QStringLiteral("SHARED"), {}, {}, 0, {}});
        const qint64 other = one->addDisk({0, QStringLiteral("OTHER"), {}, {}, 0, {}});
        {
            CatalogTransaction holding(*one);
            one->engine().holdDisk(*one, disk);
            CatalogTransaction wanting(*two);
            two->engine().holdDisk(*two, other);
            QString refusal;
            try {
                two->engine().holdDisk(*two, disk);
            } catch (const CatalogError &error) {
                refusal = error.text();
            }
            QVERIFY2(refusal.startsWith(QLatin1String("The disk SHARED is being changed by Voldex ")),
                     qPrintable(refusal));
            QVERIFY2(refusal.contains(QLatin1String("(user voldex, from 127.0.0.1)")), qPrintable(refusal));
        }
        CatalogTransaction later(*two);
        two->engine().holdDisk(*two, disk);
        later.commit();
    }

    // Repair and compact leaves the rows to the server's own maintenance, which it runs.
    void compactRunsTheServersMaintenance()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_vacuum"));
        Catalog::open(url)->addDisk({0, QStringLiteral("KEPT"), {}, {}, 0, {}});
        QStringList steps;
        const CompactOutcome outcome = repairAndCompact(url, m_dir.filePath(QStringLiteral("unused.mdb")),
                                                        [&steps](const QString &step) { steps.append(step); });
        QVERIFY2(outcome.compacted, qPrintable(outcome.failure));
        QCOMPARE(steps, QStringList{QStringLiteral("Vacuuming and analyzing the server's database...")});
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("unused.mdb"))));
        const auto catalog = Catalog::open(url);
        QSqlQuery vacuumed(catalog->database());
        QVERIFY(vacuumed.exec(QStringLiteral("SELECT count(*) FROM pg_stat_user_tables WHERE relname IN "
                                             "('disks', 'files', 'zipinfo') AND last_vacuum IS NOT NULL "
                                             "AND last_analyze IS NOT NULL")));
        QVERIFY(vacuumed.next());
        QCOMPARE(vacuumed.value(0).toInt(), 3);
        QCOMPARE(countDisks(*catalog), 1);
    }

    void noteChangedMeanwhile_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // Two connections edit one note: the second save finds the first one's text and writes
    // nothing; saved over that text, it is kept.
    void noteChangedMeanwhile()
    {
        QFETCH(bool, server);
        QString path = m_dir.filePath(QStringLiteral("notes.mdb"));
        if (server) {
            VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_notes"));
            path = url;
        } else {
            QFile::remove(path);
            Catalog::create(path);
        }
        const auto mine = Catalog::open(path);
        const auto theirs = Catalog::open(path);
        const qint64 disk = mine->addDisk({0, QStringLiteral("D"), {}, {}, 0, QStringLiteral("as read")});
        QVERIFY(saveNote(*theirs, NoteField::Disk, disk, QStringLiteral("as read"), QStringLiteral("theirs")).saved);
        const NoteSave stale =
            saveNote(*mine, NoteField::Disk, disk, QStringLiteral("as read"), QStringLiteral("mine"));
        QVERIFY(!stale.saved);
        QCOMPARE(stale.current, QStringLiteral("theirs"));
        QCOMPARE(mine->disks(DiskOrder::DiskName).first().Description, QStringLiteral("theirs"));
        QVERIFY(saveNote(*mine, NoteField::Disk, disk, stale.current, QStringLiteral("mine")).saved);
        QCOMPARE(theirs->disks(DiskOrder::DiskName).first().Description, QStringLiteral("mine"));
    }
};

QTEST_GUILESS_MAIN(TestServerCatalog)
#include "tst_servercatalog.moc"
