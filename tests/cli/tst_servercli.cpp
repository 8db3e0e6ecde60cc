// voldex-cli on a catalog file and on a catalog on the tests' PostgreSQL server: the same
// commands with the same results, several writers at once, and the copy between the two.

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogtransaction.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "catalog/notes.h"
#include "catalog/statements.h"
#include "support/catalogfixtures.h"
#include "support/clirun.h"
#include "support/serverfixture.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using CliRun::Result;

const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 8));

// A diskette in a folder: names that the search's rules tell apart ("%" and "_" are themselves,
// letters beyond ASCII fold), in capitals or in small letters, and an archive of two entries.
void makeMedium(const QString &folder, bool capitals)
{
    const auto name = [capitals](const char *text) {
        const QString spelt = QString::fromUtf8(text);
        return capitals ? spelt : spelt.toLower();
    };
    writeMediumFile(folder + QLatin1Char('/') + name("README.TXT"), "readme", stamp);
    writeMediumFile(folder + QLatin1Char('/') + name("50%_OFF.TXT"), "sale", stamp);
    writeMediumFile(folder + QLatin1Char('/') + name("50XXOFF.TXT"), "not the sale", stamp);
    writeMediumFile(folder + QLatin1Char('/') + name("ÉTÉ.TXT"), "summer", stamp);
    // The Kelvin sign folds to a k: a copy of a name of ASCII alone that is not one itself.
    writeMediumFile(folder + QLatin1Char('/') +
                        (capitals ? QStringLiteral("KELVIN.DAT") : QStringLiteral("\u212Aelvin.dat")),
                    "kelvin", stamp);
    writeMediumFile(folder + QStringLiteral("/GAMES/DOOM.ZIP"),
                    craftZip({{"DOOM.EXE", "exe", 0}, {"DOOM.WAD", "wad data", 0}}), stamp);
}

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The file ID of the file of this name on the disk of this name.
qint64 fileIdOf(const Catalog &catalog, const QString &diskName, const QString &fileName)
{
    for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
        if (disk.DiskName == diskName) {
            for (const FileRecord &file : catalog.files(disk.ID, FileOrder::Natural)) {
                if (file.FileName == fileName) {
                    return file.FileID;
                }
            }
        }
    }
    return 0;
}

qint64 diskIdOf(const Catalog &catalog, const QString &diskName)
{
    for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
        if (disk.DiskName == diskName) {
            return disk.ID;
        }
    }
    return 0;
}

} // namespace

class TestServerCli : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_first;
    QString m_second;
    // The two catalogs the command table runs on.
    QString m_file;
    QString m_server;

    QProcess *start(const QStringList &arguments) { return CliRun::start(this, m_home, arguments); }
    static Result finish(QProcess *process) { return CliRun::finish(process); }

    Result run(const QString &catalog, const QStringList &arguments)
    {
        return finish(start(QStringList{QStringLiteral("--catalog"), catalog} + arguments));
    }

    // The arguments with the media's placeholders filled in.
    QStringList filled(QStringList arguments) const
    {
        arguments.replaceInStrings(QStringLiteral("{first}"), m_first);
        arguments.replaceInStrings(QStringLiteral("{second}"), m_second);
        return arguments;
    }

    // A command's output with what names the catalog itself taken out: its path or URL, and the
    // statistics of where it is and of the size it takes there; and the free space of the
    // folder the media are in, which changes from one moment to the next.
    static QString comparable(const QString &text, const QString &catalog)
    {
        static const QRegularExpression freeSpace(QStringLiteral("[0-9,]+ Kb"));
        QStringList lines;
        for (const QString &line : linesOf(text)) {
            if (!line.startsWith(QLatin1String("Database path:")) && !line.startsWith(QLatin1String("Database size")) &&
                !line.startsWith(QLatin1String("Space available")) &&
                !line.startsWith(QLatin1String("Total space used"))) {
                lines.append(QString(line)
                                 .replace(catalog, QStringLiteral("CATALOG"))
                                 .replace(freeSpace, QStringLiteral("# Kb")));
            }
        }
        return lines.join(u'\n');
    }

    // The catalog edits the command line has no command for: a file's note and a disk's note,
    // saved as the windows save them.
    static void writeNotes(const QString &path)
    {
        const auto catalog = Catalog::open(path);
        const qint64 readme = fileIdOf(*catalog, QStringLiteral("FIRST"), QStringLiteral("README.TXT"));
        QVERIFY(readme > 0);
        QVERIFY(saveNote(*catalog, NoteField::File, readme, QString(), QStringLiteral("Alpha release notes")).saved);
        QVERIFY(saveNote(*catalog, NoteField::Disk, diskIdOf(*catalog, QStringLiteral("SECOND")), QString(),
                         QStringLiteral("Backup of the ALPHA disk"))
                    .saved);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));
        m_first = m_dir.filePath(QStringLiteral("first"));
        m_second = m_dir.filePath(QStringLiteral("second"));
        makeMedium(m_first, true);
        makeMedium(m_second, false);
        m_file = m_dir.filePath(QStringLiteral("voldex.mdb"));
    }

    void sameResults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("step");   // what the row changes before its command
        QTest::addColumn<QString>("expect"); // a line the file catalog's output holds
        const auto row = [](const char *name, const QStringList &arguments, const char *step, const char *expect) {
            QTest::newRow(name) << arguments << QString::fromLatin1(step) << QString::fromUtf8(expect);
        };
        row("add with zip", {"add", "FIRST", "--medium", "{first}", "--zip"}, "", "");
        row("add folder", {"add", "SECOND", "--medium", "{second}"}, "", "");
        row("notes", {"export", "--format", "csv"}, "notes", "Backup of the ALPHA disk");
        row("disks", {"disks", "--format", "csv"}, "", "2,SECOND");
        row("files", {"files", "FIRST"}, "", "A:\\ÉTÉ.TXT");
        row("entries", {"entries", "FIRST", "DOOM.ZIP"}, "", "doom.wad");
        row("search names", {"search", "--name", "doom.*"}, "", "doom.wad\tin file\tDOOM.ZIP\t1");
        row("search one character", {"search", "--name", "?EADME.TXT"}, "", "README.TXT");
        row("search literal % and _", {"search", "--name", "50%_off.*"}, "", "50%_OFF.TXT");
        row("search beyond ASCII", {"search", "--name", "été.txt"}, "", "ÉTÉ.TXT");
        row("search notes", {"search", "--note", "alpha"}, "", "README.TXT");
        row("search nothing", {"search", "--name", "*.doc"}, "", "");
        row("duplicates", {"duplicates"}, "", "\u212Aelvin.dat");
        row("update", {"update", "FIRST", "--medium", "{first}", "--zip", "--yes"}, "change medium", "");
        row("files after update", {"files", "FIRST", "--format", "json"}, "", "NEW.TXT");
        row("stats", {"stats"}, "", "Total archive entries logged:\t2");
        row("export", {"export", "--format", "csv"}, "", "DOOM.ZIP");
        row("delete", {"delete", "SECOND", "--yes"}, "", "");
        row("disks after delete", {"disks"}, "", "FIRST");
        row("check", {"check"}, "", "Database checked!");
        row("compact", {"compact"}, "", "Database repaired and compacted!");
        row("disks after compact", {"disks"}, "", "FIRST");
    }

    // Each row runs one command on the file and on the server; the rows build on each other.
    void sameResults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, step);
        QFETCH(QString, expect);
        if (m_server.isEmpty()) {
            VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_cli_table"));
            m_server = url;
        }
        if (step == QLatin1String("notes")) {
            writeNotes(m_file);
            writeNotes(m_server);
        } else if (step == QLatin1String("change medium")) {
            QVERIFY(QFile::remove(m_first + QStringLiteral("/50XXOFF.TXT")));
            writeMediumFile(m_first + QStringLiteral("/NEW.TXT"), "new", stamp);
        }
        const Result onFile = run(m_file, filled(arguments));
        const Result onServer = run(m_server, filled(arguments));
        QVERIFY2(onFile.status == 0 || arguments.startsWith(QStringLiteral("search")), qPrintable(onFile.err));
        QCOMPARE(onServer.status, onFile.status);
        QCOMPARE(comparable(onServer.out, m_server), comparable(onFile.out, m_file));
        if (!expect.isEmpty()) {
            QVERIFY2(onFile.out.contains(expect), qPrintable(onFile.out));
        }
        if (arguments.first() == QLatin1String("stats")) {
            const QRegularExpression size(QStringLiteral("Database size \\(bytes\\):\\t([0-9,]+)"));
            const QRegularExpressionMatch match = size.match(onServer.out);
            QVERIFY2(match.hasMatch(), qPrintable(onServer.out));
            QVERIFY(match.captured(1).remove(u',').toLongLong() > 0);
            QVERIFY(onServer.out.contains(QStringLiteral("Database path:\t") + m_server));
        }
    }

    void settingsNameTheCatalog_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("a file") << false;
        QTest::newRow("a server's") << true;
    }

    // [Paths] Database of voldex.ini names the catalog, a file or a server's, in place of the
    // home folder's voldex.mdb.
    void settingsNameTheCatalog()
    {
        QFETCH(bool, server);
        QString catalog = m_dir.filePath(QStringLiteral("named/club.mdb"));
        if (server) {
            VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_cli_settings"));
            catalog = url;
        } else {
            QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("named"))));
        }
        const QString home = m_home;
        m_home = m_dir.filePath(QStringLiteral("settings-home"));
        const auto restore = qScopeGuard([this, home] { m_home = home; });
        QVERIFY(QDir().mkpath(m_home));
        QFile settings(m_home + QStringLiteral("/voldex.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[Paths]\nDatabase=%1\n").arg(catalog).toUtf8());
        settings.close();

        const Result added =
            finish(start({QStringLiteral("add"), QStringLiteral("NAMED"), QStringLiteral("--medium"), m_second}));
        QVERIFY2(added.status == 0, qPrintable(added.err));
        QCOMPARE(added.err.contains(QLatin1String("was made on the server.")), server);
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/voldex.mdb")));
        QCOMPARE(countDisks(*Catalog::open(catalog)), 1);
    }

    // Two programs add disks to a new server catalog at once; both succeed, each disk with a
    // counter of its own.
    void twoWritersAtOnce()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_cli_writers"));
        const QString big = m_dir.filePath(QStringLiteral("big"));
        for (int file = 0; file < 400; ++file) {
            writeMediumFile(big + QStringLiteral("/DIR%1/FILE%2.DAT").arg(file / 50).arg(file), "data", stamp);
        }
        QProcess *one = start({QStringLiteral("--catalog"), url, QStringLiteral("add"), QStringLiteral("ONE"),
                               QStringLiteral("--medium"), big});
        QProcess *two = start({QStringLiteral("--catalog"), url, QStringLiteral("add"), QStringLiteral("TWO"),
                               QStringLiteral("--medium"), big});
        const Result first = finish(one);
        const Result second = finish(two);
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QVERIFY2(second.status == 0, qPrintable(second.err));
        // The database was empty: one of the two made the catalog, and the other found it made.
        const QString made = QStringLiteral("The catalog %1 was made on the server.").arg(url);
        QCOMPARE(int(first.err.contains(made)) + int(second.err.contains(made)), 1);
        const auto catalog = Catalog::open(url);
        const QList<DiskRecord> disks = catalog->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 2);
        QVERIFY(disks.at(0).ID != disks.at(1).ID);
        QCOMPARE(catalog->files(disks.at(0).ID, FileOrder::Natural).size(), 400);
        QCOMPARE(catalog->files(disks.at(1).ID, FileOrder::Natural).size(), 400);
        QCOMPARE(countFiles(*catalog), 800);

        // And an update of each at once.
        writeMediumFile(big + QStringLiteral("/LATER.DAT"), "later", stamp);
        one = start({QStringLiteral("--catalog"), url, QStringLiteral("update"), QStringLiteral("ONE"),
                     QStringLiteral("--medium"), big, QStringLiteral("--yes")});
        two = start({QStringLiteral("--catalog"), url, QStringLiteral("update"), QStringLiteral("TWO"),
                     QStringLiteral("--medium"), big, QStringLiteral("--yes")});
        const Result firstUpdate = finish(one);
        const Result secondUpdate = finish(two);
        QVERIFY2(firstUpdate.status == 0, qPrintable(firstUpdate.err));
        QVERIFY2(secondUpdate.status == 0, qPrintable(secondUpdate.err));
        QCOMPARE(catalog->files(disks.at(0).ID, FileOrder::Natural).size(), 401);
        QCOMPARE(catalog->files(disks.at(1).ID, FileOrder::Natural).size(), 401);
    }

    // While another program holds a disk for its update, an update of that disk is refused with
    // who holds it, printing nothing, and one of another disk goes ahead.
    void updateOfAHeldDiskIsRefused()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_cli_held"));
        QCOMPARE(run(url, {QStringLiteral("add"), QStringLiteral("HELD"), QStringLiteral("--medium"), m_second}).status,
                 0);
        QCOMPARE(run(url, {QStringLiteral("add"), QStringLiteral("FREE"), QStringLiteral("--medium"), m_second}).status,
                 0);
        const auto holder = Catalog::open(url);
        {
            CatalogTransaction work(*holder);
            holder->engine().holdDisk(*holder, diskIdOf(*holder, QStringLiteral("HELD")));
            const Result refused = run(url, {QStringLiteral("update"), QStringLiteral("HELD"),
                                             QStringLiteral("--medium"), m_second, QStringLiteral("--yes")});
            QVERIFY(refused.status != 0);
            QVERIFY2(refused.err.contains(QLatin1String("The disk HELD is being changed by Voldex ")),
                     qPrintable(refused.err));
            // A script reading the output would take a change preview for a change made.
            QCOMPARE(refused.out, QString());
            const Result free = run(url, {QStringLiteral("update"), QStringLiteral("FREE"), QStringLiteral("--medium"),
                                          m_second, QStringLiteral("--yes")});
            QVERIFY2(free.status == 0, qPrintable(free.err));
        }
        const Result after = run(url, {QStringLiteral("update"), QStringLiteral("HELD"), QStringLiteral("--medium"),
                                       m_second, QStringLiteral("--yes")});
        QVERIFY2(after.status == 0, qPrintable(after.err));
    }

    // A catalog made by the program goes to the server and back whole: rows, notes, counters.
    void copyRoundTrips()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_cli_copy"));
        const QString original = m_dir.filePath(QStringLiteral("original.mdb"));
        QCOMPARE(run(original, {QStringLiteral("add"), QStringLiteral("FIRST"), QStringLiteral("--medium"), m_first,
                                QStringLiteral("--zip")})
                     .status,
                 0);
        QCOMPARE(run(original, {QStringLiteral("add"), QStringLiteral("SECOND"), QStringLiteral("--medium"), m_second})
                     .status,
                 0);
        writeNotes(original);
        {
            // Text that a server's COPY takes escaped, and an entry without a CRC.
            const auto catalog = Catalog::open(original);
            QVERIFY(saveNote(*catalog, NoteField::File,
                             fileIdOf(*catalog, QStringLiteral("FIRST"), QStringLiteral("50%_OFF.TXT")), QString(),
                             QStringLiteral("tab\there\nnext line\r\\N, a \\ and été"))
                        .saved);
            CatalogStatements::run(*catalog, QStringLiteral("UPDATE ZipInfo SET ItemCRC = NULL WHERE ItemFileName = ?"),
                                   {QStringLiteral("doom.exe")});
            QCOMPARE(CatalogStatements::number(*catalog, QStringLiteral("SELECT count(*) FROM ZipInfo WHERE ItemCRC IS "
                                                                        "NULL")),
                     1);
        }
        // The newest disk deleted: its counter stays handed out, and the copies must keep it so.
        QCOMPARE(run(original, {QStringLiteral("add"), QStringLiteral("GONE"), QStringLiteral("--medium"), m_second,
                                QStringLiteral("--zip")})
                     .status,
                 0);
        QCOMPARE(run(original, {QStringLiteral("delete"), QStringLiteral("GONE"), QStringLiteral("--yes")}).status, 0);

        const Result there =
            run(original, {QStringLiteral("copy"), QStringLiteral("--from"), original, QStringLiteral("--to"), url});
        QVERIFY2(there.status == 0, qPrintable(there.err));
        const QString back = m_dir.filePath(QStringLiteral("back.mdb"));
        const Result home =
            run(original, {QStringLiteral("copy"), QStringLiteral("--from"), url, QStringLiteral("--to"), back});
        QVERIFY2(home.status == 0, qPrintable(home.err));

        QCOMPARE(dumpRows(*Catalog::open(url)), dumpRows(original));
        QCOMPARE(dumpRows(back), dumpRows(original));
        const auto originalCatalog = Catalog::open(original);
        const auto serverCatalog = Catalog::open(url);
        const auto backCatalog = Catalog::open(back);
        const QHash<QString, qint64> counters = originalCatalog->engine().counters(*originalCatalog);
        QCOMPARE(counters.value(QStringLiteral("DISKS")), 3);
        QCOMPARE(serverCatalog->engine().counters(*serverCatalog), counters);
        QCOMPARE(backCatalog->engine().counters(*backCatalog), counters);
        // The next disk on the server gets the counter after the deleted one's.
        QCOMPARE(serverCatalog->addDisk({0, QStringLiteral("NEXT"), {}, {}, 0, {}}), 4);

        // Only into an empty catalog, and never over a file.
        const Result full =
            run(original, {QStringLiteral("copy"), QStringLiteral("--from"), original, QStringLiteral("--to"), url});
        QVERIFY(full.status != 0);
        QVERIFY2(full.err.contains(QLatin1String("holds disks already")), qPrintable(full.err));
        const Result overFile =
            run(original, {QStringLiteral("copy"), QStringLiteral("--from"), url, QStringLiteral("--to"), back});
        QVERIFY(overFile.status != 0);
        QCOMPARE(dumpRows(back), dumpRows(original));
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_servercli.moc"
