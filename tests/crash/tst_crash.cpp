// Kills each writing command at random moments of its work and checks what it leaves: a whole
// catalog holding either the rows it held before the command or the rows the command makes when
// it runs to its end, every note still there, no orphaned rows, no row left marked by an update,
// and a catalog the next start opens without a word.
//
//   tst_crash [--rounds N] [QTest options]   N kills per command (VOLDEX_CRASH_ROUNDS; 20)
//   VOLDEX_CRASH_SEED=S                      the kill moments of an earlier run again

#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/catalogfixtures.h"
#include "support/standins.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

int g_rounds = 20;

const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 8));

constexpr int folderCount = 12;
constexpr int filesPerFolder = 100;
constexpr int bigArchiveEntries = 2000;
constexpr int smallArchives = 4;

// The archive every medium holds in its root, in the form before or after its change: of the
// second form every tenth entry is gone, another tenth has grown and there are new entries.
QByteArray bigArchive(bool changed)
{
    QList<CraftedEntry> entries;
    for (int i = 0; i < bigArchiveEntries; ++i) {
        if (changed && i % 10 == 3) {
            continue;
        }
        CraftedEntry entry{"DATA/E" + QByteArray::number(i).rightJustified(5, '0') + ".DAT", "x", 8};
        entry.uncompressedSize = changed && i % 10 == 5 ? 200 : 100;
        entries.append(entry);
    }
    for (int i = 0; changed && i < 100; ++i) {
        entries.append({"NEW/N" + QByteArray::number(i).rightJustified(5, '0') + ".DAT", "y", 0});
    }
    return craftZip(entries);
}

// A diskette as a folder: a few thousand files in folders, small archives and the big one. The
// changed form lacks every tenth file, has another tenth grown and a folder of new files.
void writeMedium(const QString &root, bool changed)
{
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString path = root + QStringLiteral("/D%1/").arg(folder, 2, 10, QLatin1Char('0'));
        for (int file = 0; file < filesPerFolder; ++file) {
            const int n = folder * filesPerFolder + file;
            if (changed && n % 10 == 3) {
                continue;
            }
            writeMediumFile(path + QStringLiteral("F%1.TXT").arg(file, 3, 10, QLatin1Char('0')),
                            changed && n % 10 == 5 ? "grown file" : "file", stamp);
        }
    }
    for (int archive = 0; archive < smallArchives; ++archive) {
        QList<CraftedEntry> entries;
        for (int i = 0; i < 20; ++i) {
            entries.append({"S" + QByteArray::number(i) + ".TXT", "s", 0});
        }
        writeMediumFile(root + QStringLiteral("/D00/ARC%1.ZIP").arg(archive), craftZip(entries), stamp);
    }
    for (int file = 0; changed && file < 100; ++file) {
        writeMediumFile(root + QStringLiteral("/NEW/N%1.TXT").arg(file), "new", stamp);
    }
    writeMediumFile(root + QStringLiteral("/BIG.ZIP"), bigArchive(changed), stamp);
}

qint64 count(const Catalog &catalog, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query = CatalogStatements::prepare(catalog, statement);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    CatalogStatements::execute(query);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// Each table's counter field and note field.
struct Noted
{
    const char *table;
    const char *counter;
    const char *note;
};
constexpr Noted notedTables[] = {
    {"DISKS", "ID", "Description"}, {"Files", "FileID", "FileDesc"}, {"ZipInfo", "ItemID", "ItemComments"}};

// The highest counter of each table, in notedTables' order.
QList<qint64> lastCounters(const Catalog &catalog)
{
    QList<qint64> counters;
    for (const Noted &noted : notedTables) {
        counters.append(count(catalog, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                                           .arg(QLatin1String(noted.counter), QLatin1String(noted.table))));
    }
    return counters;
}

// What is wrong with the catalog after a kill; empty when nothing is.
QString faultsOf(const QString &path, const QStringList &before, const QStringList &after,
                 const QList<qint64> &notedUpTo, bool &wasAfter)
{
    const std::unique_ptr<Catalog> catalog = Catalog::open(path);
    QSqlQuery check(catalog->database());
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        return QStringLiteral("integrity check: ") + check.value(0).toString();
    }
    const QStringList rows = dumpRows(*catalog);
    wasAfter = rows == after && rows != before;
    if (rows != before && !wasAfter) {
        const auto differs = [&rows](const QStringList &state) {
            for (qsizetype i = 0; i < std::max(rows.size(), state.size()); ++i) {
                if (rows.value(i) != state.value(i)) {
                    return QStringLiteral("row %1: \"%2\" instead of \"%3\"").arg(i).arg(rows.value(i), state.value(i));
                }
            }
            return QString();
        };
        return QStringLiteral("neither state; against before %1; against after %2")
            .arg(differs(before), differs(after));
    }
    // Every row there was before the command carries its note; rows the command made have none.
    for (std::size_t i = 0; i < std::size(notedTables); ++i) {
        const Noted &noted = notedTables[i];
        const qint64 lost =
            count(*catalog,
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <= ? AND %3 = ''")
                      .arg(QLatin1String(noted.table), QLatin1String(noted.counter), QLatin1String(noted.note)),
                  {notedUpTo.at(qsizetype(i))});
        if (lost != 0) {
            return QStringLiteral("%1 rows of %2 lost their notes").arg(lost).arg(QLatin1String(noted.table));
        }
    }
    const QList<std::pair<const char *, QString>> nothingOf = {
        {"orphaned Files rows", QStringLiteral("SELECT COUNT(*) FROM Files WHERE ID NOT IN (SELECT ID FROM DISKS)")},
        {"orphaned ZipInfo rows",
         QStringLiteral("SELECT COUNT(*) FROM ZipInfo WHERE FileID NOT IN (SELECT FileID FROM Files)")},
        {"Files rows left marked", QStringLiteral("SELECT COUNT(*) FROM Files WHERE FoundOnUpdate = 0")},
        {"ZipInfo rows left marked", QStringLiteral("SELECT COUNT(*) FROM ZipInfo WHERE FoundOnUpdate = 0")},
    };
    for (const auto &[what, statement] : nothingOf) {
        if (const qint64 found = count(*catalog, statement); found != 0) {
            return QStringLiteral("%1 %2").arg(found).arg(QLatin1String(what));
        }
    }
    return {};
}

// Makes a home folder holding only a copy of the catalog, as voldex.mdb.
QString freshHome(const QString &folder, const QString &catalog)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/voldex.mdb");
    if (!QFile::copy(catalog, path)) {
        qFatal("cannot copy %s", qPrintable(catalog));
    }
    return path;
}

} // namespace

class TestCrash final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_medium;
    QString m_changedMedium;
    QString m_base;
    QStringList m_beforeRows;
    QList<qint64> m_lastCounters;
    qint64 m_disk = 0;
    qint64 m_bigArchive = 0;
    quint32 m_seed = 0;

    QString where(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // Starts the driver on the catalog and waits until its command has begun.
    bool start(QProcess &driver, const QStringList &arguments, const QString &catalog)
    {
        driver.start(QStringLiteral(VOLDEX_CRASH_DRIVER), QStringList{arguments.at(0), catalog} + arguments.mid(1));
        while (driver.waitForReadyRead(30000)) {
            if (driver.canReadLine() && driver.readLine() == "begin\n") {
                return true;
            }
        }
        return false;
    }

    // Starts the driver on the catalog and kills it delay microseconds into its command's work:
    // whether it started and then ended.
    bool killedInto(QProcess &driver, const QStringList &arguments, const QString &catalog, qint64 delay)
    {
        if (!start(driver, arguments, catalog)) {
            return false;
        }
        QThread::usleep(quint64(delay));
        driver.kill();
        return driver.waitForFinished(30000);
    }

    // A round: the home folder with a fresh copy of the catalog, when the kill comes, and what a
    // failure says of the round.
    struct Round
    {
        QString home;
        QString catalog;
        qint64 delay = 0;
        QByteArray context;
    };
    Round nextRound(const QString &folder, QRandomGenerator &random, const QString &command, int round,
                    qint64 workMicroseconds) const
    {
        Round next;
        next.home = folder + QStringLiteral("-killed");
        next.catalog = freshHome(next.home, m_base);
        // Spread over the work, and a little past it: a kill during the last write counts most.
        next.delay = qint64(random.bounded(double(workMicroseconds) * 1.1));
        next.context = QStringLiteral("%1, round %2, killed %3 us into %4 us of work (seed %5)")
                           .arg(command)
                           .arg(round)
                           .arg(next.delay)
                           .arg(workMicroseconds)
                           .arg(m_seed)
                           .toUtf8();
        return next;
    }

    // Whether the next start opens the catalog, whatever the kill left beside it, without a box.
    static bool startsQuietly(const QString &home)
    {
        StandIns standIns;
        Session session(home, standIns.services);
        const std::unique_ptr<Main> main = StartProgram(session);
        return main && standIns.messages.shown().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seed = qEnvironmentVariableIsSet("VOLDEX_CRASH_SEED")
                     ? quint32(qEnvironmentVariableIntValue("VOLDEX_CRASH_SEED"))
                     : QRandomGenerator::global()->generate();
        qInfo("seed %u (VOLDEX_CRASH_SEED), %d rounds a command", m_seed, g_rounds);
        m_medium = where("medium");
        m_changedMedium = where("changed");
        writeMedium(m_medium, false);
        writeMedium(m_changedMedium, true);

        // The catalog every round starts from: the medium logged with its archives' entries, a
        // note on every row.
        m_base = where("base.mdb");
        const std::unique_ptr<Catalog> catalog = Catalog::create(m_base);
        ScriptedDrives drives;
        drives.insert(1, m_medium);
        ScriptedMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("noted"), true);
        QVERIFY(added);
        m_disk = added->ID;
        for (const Noted &noted : notedTables) {
            CatalogStatements::run(*catalog, QStringLiteral("UPDATE %1 SET %2 = 'note of ' || %3")
                                                 .arg(QLatin1String(noted.table), QLatin1String(noted.note),
                                                      QLatin1String(noted.counter)));
        }
        m_bigArchive =
            count(*catalog, QStringLiteral("SELECT FileID FROM Files WHERE FileName = ?"), {QStringLiteral("BIG.ZIP")});
        QVERIFY(count(*catalog, QStringLiteral("SELECT COUNT(*) FROM ZipInfo WHERE FileID = ?"), {m_bigArchive}) ==
                bigArchiveEntries);
        m_beforeRows = dumpRows(*catalog);
        m_lastCounters = lastCounters(*catalog);
    }

    void killedCommands_leaveBeforeOrAfter_data()
    {
        // The driver's arguments: the command, then what follows the catalog. Each row is a test of
        // its own in ctest, named by its tag.
        QTest::addColumn<QStringList>("arguments");
        const QString disk = QString::number(m_disk);
        const QString archive = QString::number(m_bigArchive);
        QTest::newRow("add") << QStringList{QStringLiteral("add"), m_medium};
        QTest::newRow("update") << QStringList{QStringLiteral("update"), m_changedMedium, disk};
        QTest::newRow("zip") << QStringList{QStringLiteral("zip"), m_changedMedium, archive};
        QTest::newRow("zipdelete") << QStringList{QStringLiteral("zipdelete"), QStringLiteral("-"), archive};
        QTest::newRow("delete") << QStringList{QStringLiteral("delete"), QStringLiteral("-"), disk};
        QTest::newRow("compact") << QStringList{QStringLiteral("compact")};
    }

    void killedCommands_leaveBeforeOrAfter()
    {
        QFETCH(QStringList, arguments);
        const QString folder = m_dir.filePath(testCaseName());

        // The state a run to its end makes, and how long its work takes.
        const QString finished = freshHome(folder + QStringLiteral("-finished"), m_base);
        QProcess unkilled;
        QVERIFY(start(unkilled, arguments, finished));
        QVERIFY(unkilled.waitForFinished(60000));
        const QByteArray output = unkilled.readAllStandardOutput();
        QVERIFY2(unkilled.exitCode() == 0, unkilled.readAllStandardError().constData());
        QVERIFY(output.startsWith("end "));
        const qint64 workMicroseconds = output.mid(4).trimmed().toLongLong();
        const QStringList afterRows = dumpRows(finished);
        QCOMPARE(afterRows == m_beforeRows, arguments.at(0) == QLatin1String("compact"));

        QRandomGenerator random(m_seed ^ quint32(qHash(arguments.at(0))));
        int killedBefore = 0;
        int killedAfter = 0;
        int ranToEnd = 0;
        for (int round = 0; round < g_rounds; ++round) {
            const Round killed = nextRound(folder, random, arguments.at(0), round, workMicroseconds);
            const QString &catalog = killed.catalog;
            const QByteArray &context = killed.context;
            QProcess driver;
            QVERIFY2(killedInto(driver, arguments, catalog, killed.delay), context.constData());
            if (driver.exitStatus() == QProcess::NormalExit) {
                ++ranToEnd;
                QVERIFY2(driver.exitCode() == 0,
                         QByteArray(context + ": " + driver.readAllStandardError()).constData());
            }

            QVERIFY2(startsQuietly(killed.home), context.constData());
            bool wasAfter = false;
            const QString faults = faultsOf(catalog, m_beforeRows, afterRows, m_lastCounters, wasAfter);
            QVERIFY2(faults.isEmpty(), QByteArray(context + ": " + faults.toUtf8()).constData());
            ++(wasAfter ? killedAfter : killedBefore);
        }
        qInfo("%s: %d rounds over %lld us of work: %d as before, %d as after (%d of them ran to their end)",
              qPrintable(arguments.at(0)), g_rounds, workMicroseconds, killedBefore, killedAfter, ranToEnd);
    }

    // A batch of images, three adds a transaction, killed at any moment: the catalog holds the
    // disks it held and the first images of the batch, as many as its last commit kept, each
    // image with every row its add makes.
    void killedImageBatch_leavesEachImageWholeOrAbsent()
    {
        const QStringList arguments{QStringLiteral("images"), m_medium};
        const QString folder = m_dir.filePath(testCaseName());
        const QString finished = freshHome(folder + QStringLiteral("-finished"), m_base);
        QProcess unkilled;
        QVERIFY(start(unkilled, arguments, finished));
        QVERIFY(unkilled.waitForFinished(60000));
        QVERIFY2(unkilled.exitCode() == 0, unkilled.readAllStandardError().constData());
        const qint64 workMicroseconds = unkilled.readAllStandardOutput().mid(4).trimmed().toLongLong();
        // The rows of one image's disk: its files and their archives' entries.
        const auto imageRows = [](const Catalog &catalog, const QString &name) {
            return std::pair(
                count(catalog, QStringLiteral("SELECT COUNT(*) FROM Files JOIN DISKS USING (ID) WHERE DiskName = ?"),
                      {name}),
                count(catalog,
                      QStringLiteral("SELECT COUNT(*) FROM ZipInfo JOIN Files USING (FileID) JOIN DISKS USING (ID) "
                                     "WHERE DiskName = ?"),
                      {name}));
        };
        const auto whole = imageRows(*Catalog::open(finished), QStringLiteral("image 8"));
        QVERIFY(whole.first > folderCount * filesPerFolder && whole.second > bigArchiveEntries);

        QRandomGenerator random(m_seed ^ quint32(qHash(arguments.at(0))));
        QStringList kept;
        for (int round = 0; round < g_rounds; ++round) {
            const Round killed = nextRound(folder, random, arguments.at(0), round, workMicroseconds);
            const QByteArray &context = killed.context;
            QProcess driver;
            QVERIFY2(killedInto(driver, arguments, killed.catalog, killed.delay), context.constData());
            QVERIFY2(startsQuietly(killed.home), context.constData());
            const QString &catalogPath = killed.catalog;
            const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
            QSqlQuery check(catalog->database());
            QVERIFY2(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                         check.value(0).toString() == QLatin1String("ok"),
                     context.constData());
            const qint64 images =
                count(*catalog, QStringLiteral("SELECT COUNT(*) FROM DISKS WHERE DiskName LIKE 'image %'"));
            // Whole batches of three, or all eight once the last commit went through.
            QVERIFY2(images % 3 == 0 || images == 8, context.constData());
            for (int image = 1; image <= 8; ++image) {
                const auto rows = imageRows(*catalog, QStringLiteral("image %1").arg(image));
                QVERIFY2(rows == (image <= images ? whole : std::pair<qint64, qint64>(0, 0)),
                         QByteArray(context + " image " + QByteArray::number(image)).constData());
            }
            // What was there before the batch is there still.
            QCOMPARE(count(*catalog, QStringLiteral("SELECT COUNT(*) FROM Files WHERE ID = ?"), {m_disk}),
                     qint64(m_beforeRows.filter(QStringLiteral("Files|")).size()));
            QCOMPARE(count(*catalog, QStringLiteral("SELECT COUNT(*) FROM Files WHERE ID NOT IN (SELECT ID FROM "
                                                    "DISKS)")),
                     0);
            kept.append(QString::number(images));
        }
        qInfo("images: %d rounds over %lld us of work, images kept: %s", g_rounds, workMicroseconds,
              qPrintable(kept.join(QLatin1Char(' '))));
    }
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    if (qEnvironmentVariableIsSet("VOLDEX_CRASH_ROUNDS")) {
        g_rounds = qEnvironmentVariableIntValue("VOLDEX_CRASH_ROUNDS");
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rounds")); at > 0 && at + 1 < arguments.size()) {
        g_rounds = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    TestCrash test;
    return QTest::qExec(&test, arguments);
}

#include "tst_crash.moc"
