// voldex-cli given what it once took wrongly: IDs written loosely, outputs that are not plain
// files, a standard output that cannot be written, options a command does not take, and Ctrl+C
// in the middle of a command.

#include "support/catalogfixtures.h"
#include "support/clirunner.h"
#include "support/csvreader.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What is at the path: S_IFREG, S_IFCHR, S_IFIFO...; 0 when nothing.
int kindAt(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & S_IFMT) : 0;
}

// Reads what the FIFO's writer wrote until it closed its end or the program writing ended.
QByteArray drain(int fifo)
{
    QByteArray read;
    for (;;) {
        pollfd ready{fifo, POLLIN, 0};
        if (::poll(&ready, 1, 60000) <= 0) {
            return read;
        }
        char buffer[65536];
        const ssize_t got = ::read(fifo, buffer, sizeof buffer);
        if (got <= 0) {
            return read;
        }
        read.append(buffer, got);
    }
}

} // namespace

class TestCliFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_medium;

    CliResult run(const QStringList &arguments, const QString &outputFile = {})
    {
        return runVoldexCli(m_home, arguments, outputFile);
    }
    QString catalogPath() const { return m_home + QStringLiteral("/voldex.mdb"); }
    // A path of the test's own, beside its home.
    QString place(const QString &name) const { return QFileInfo(m_home).path() + u'/' + name; }

    void add(const QString &name, const QString &medium)
    {
        const CliResult added = run({QStringLiteral("add"), name, QStringLiteral("--medium"), medium});
        QVERIFY2(added.status == 0, qPrintable(added.err));
    }

    // A diskette of many folders, each of one file: its walk reports its progress folder by folder,
    // more often than a terminal holds unread.
    QString manyFolders()
    {
        const QString folder = place(QStringLiteral("many"));
        for (int index = 0; index < 1500; ++index) {
            writeMediumFile(folder + QStringLiteral("/D%1/F.TXT").arg(index), "file");
        }
        return folder;
    }

    // Three diskette images, FIRST, DEEP and THIRD; DEEP holds a thousand folders in two levels.
    QStringList makeImages()
    {
        QStringList images;
        for (const char *label : {"FIRST", "DEEP", "THIRD"}) {
            const QString image = place(QLatin1String(label).toString().toLower() + QStringLiteral(".img"));
            QStringList folders;
            for (int top = 0; top < (QLatin1String(label) == QLatin1String("DEEP") ? 200 : 0); ++top) {
                folders.append(QStringLiteral("::D%1").arg(top));
                for (int below = 0; below < 4; ++below) {
                    folders.append(QStringLiteral("::D%1/S%2").arg(top).arg(below));
                }
            }
            if (QProcess::execute(QStringLiteral("mformat"),
                                  {QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("1440"),
                                   QStringLiteral("-v"), QLatin1String(label), QStringLiteral("-i"), image,
                                   QStringLiteral("::")}) != 0 ||
                (!folders.isEmpty() &&
                 QProcess::execute(QStringLiteral("mmd"), QStringList{QStringLiteral("-i"), image} + folders) != 0)) {
                return {};
            }
            images.append(image);
        }
        return images;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString test = QDir::cleanPath(QLatin1String(QTest::currentTestFunction()) + u'/' +
                                             QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_'));
        m_home = m_dir.filePath(test + QStringLiteral("/home"));
        m_medium = m_dir.filePath(test + QStringLiteral("/floppy"));
        if (!QFile::exists(m_medium)) {
            writeMediumFile(m_medium + QStringLiteral("/README.TXT"), "readme");
        }
    }

    void diskByIdOrName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("found"); // the disk exported, or a part of the refusal
        QTest::newRow("ID") << "1" << 0 << "Keep";
        QTest::newRow("blank first: a name") << " 1" << 0 << " 1";
        QTest::newRow("blank after: no disk") << "1 " << 1 << "No disk \"1 \"";
        QTest::newRow("sign: no disk") << "+1" << 1 << "No disk \"+1\"";
        QTest::newRow("leading zero: a name") << "01" << 0 << "01";
        QTest::newRow("ID and another disk's name")
            << "2" << 2 << "the disk with ID 2 (\" 1\") and the disk named \"2\" (ID 4)";
        QTest::newRow("ID of a disk named as a number") << "5" << 0 << "7";
        QTest::newRow("no such ID: the name") << "7" << 0 << "7";
        QTest::newRow("past every ID") << "99999999999999999999" << 1 << "No disk";
    }

    // Disks 1 to 5 are named Keep, " 1", "01", "2" and "7".
    void diskByIdOrName()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, found);
        if (!QFile::exists(catalogPath())) {
            for (const char *name : {"Keep", " 1", "01", "2", "7"}) {
                add(QLatin1String(name), m_medium);
            }
        }
        const CliResult exported = run({QStringLiteral("export"), QStringLiteral("--disk"), typed});
        QCOMPARE(exported.status, status);
        if (status != 0) {
            QVERIFY2(exported.err.contains(found), qPrintable(exported.err));
            QCOMPARE(exported.out, QString());
            return;
        }
        const std::optional<QList<QStringList>> rows = readCsv(exported.out);
        QVERIFY2(rows && rows->size() == 2, qPrintable(exported.out));
        QCOMPARE(rows->at(1).at(0), found);
    }

    // The case as it was met: deleting " 1" deleted the disk of ID 1.
    void deleteTakesTheDiskNamedAsTyped()
    {
        add(QStringLiteral("Keep"), m_medium);
        add(QStringLiteral(" 1"), m_medium);
        QCOMPARE(run({QStringLiteral("delete"), QStringLiteral(" 1"), QStringLiteral("--yes")}).status, 0);
        const QStringList disks = linesOf(run({QStringLiteral("disks")}).out);
        QCOMPARE(disks.size(), 2);
        QVERIFY2(disks.at(1).startsWith(QLatin1String("1\tKeep\t")), qPrintable(disks.at(1)));
    }

    void exportOutput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("after"); // what is at the path afterwards
        QTest::addColumn<QString>("said");
        QTest::newRow("regular file") << "file" << 0 << int(S_IFREG) << "";
        QTest::newRow("nothing there") << "missing" << 0 << int(S_IFREG) << "";
        QTest::newRow("null device") << "null" << 0 << int(S_IFCHR) << "";
        QTest::newRow("full device") << "full" << 1 << int(S_IFCHR) << "No space left on device";
        QTest::newRow("FIFO") << "fifo" << 0 << int(S_IFIFO) << "";
        QTest::newRow("folder") << "folder" << 1 << int(S_IFDIR) << "it is a folder.";
        QTest::newRow("socket") << "socket" << 1 << int(S_IFSOCK) << "it is a socket.";
        QTest::newRow("block device") << "block" << 1 << int(S_IFBLK) << "it is a block device.";
        QTest::newRow("standard output, a pipe here") << "stdout" << 0 << int(S_IFIFO) << "";
    }

    // A regular file is replaced whole; a device or FIFO is written in place and stays what it
    // is, a write error being an error; what holds no bytes is refused, naming it.
    void exportOutput()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(int, after);
        QFETCH(QString, said);
        add(QStringLiteral("Games"), m_medium);
        QString target = place(kind);
        const QByteArray native = QFile::encodeName(target);
        const auto makeDevice = [&](mode_t type, unsigned minorNumber) {
            if (::geteuid() != 0) {
                QSKIP("making a device node needs root");
            }
            QCOMPARE(::mknod(native.constData(), type | 0600, makedev(type == S_IFBLK ? 7 : 1, minorNumber)), 0);
        };
        int fifo = -1;
        int socket = -1;
        if (kind == QLatin1String("file")) {
            writeMediumFile(target, "old contents");
        } else if (kind == QLatin1String("null")) {
            makeDevice(S_IFCHR, 3);
        } else if (kind == QLatin1String("full")) {
            makeDevice(S_IFCHR, 7);
        } else if (kind == QLatin1String("block")) {
            makeDevice(S_IFBLK, 250);
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            // Its reader is there first, so the export's open does not wait for one.
            fifo = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(fifo >= 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(target));
        } else if (kind == QLatin1String("socket")) {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(native.size()) < sizeof address.sun_path);
            std::copy(native.begin(), native.end(), address.sun_path);
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        } else if (kind == QLatin1String("stdout")) {
            target = QStringLiteral("/dev/stdout");
        }
        const CliResult exported = run({QStringLiteral("export"), QStringLiteral("--output"), target});
        const QByteArray throughFifo = fifo >= 0 ? drain(fifo) : QByteArray();
        if (fifo >= 0) {
            ::close(fifo);
        }
        if (socket >= 0) {
            ::close(socket);
        }
        QCOMPARE(exported.status, status);
        QCOMPARE(kindAt(target), after);
        if (!said.isEmpty()) {
            QVERIFY2(exported.err.contains(said), qPrintable(exported.err));
            QVERIFY2(exported.err.contains(target), qPrintable(exported.err));
        }
        if (status != 0) {
            return;
        }
        QCOMPARE(exported.err, QString());
        QByteArray written;
        if (kind == QLatin1String("fifo")) {
            written = throughFifo;
        } else if (kind == QLatin1String("stdout")) {
            written = exported.out.toUtf8();
        } else if (after == int(S_IFREG)) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            written = file.readAll();
        } else {
            return; // /dev/null's copy keeps nothing
        }
        QVERIFY2(written.startsWith("Disk Title,") && written.contains("A:\\README.TXT"), written.constData());
    }

    void unwritableOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const auto row = [](const char *name, const QStringList &arguments) { QTest::newRow(name) << arguments; };
        row("disks", {QStringLiteral("disks")});
        row("disks as json", {QStringLiteral("disks"), QStringLiteral("--format"), QStringLiteral("json")});
        row("files", {QStringLiteral("files"), QStringLiteral("1")});
        row("search", {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("*")});
        row("duplicates", {QStringLiteral("duplicates")});
        row("stats", {QStringLiteral("stats")});
        row("check", {QStringLiteral("check")});
        row("export", {QStringLiteral("export")});
        row("help", {QStringLiteral("--help")});
        row("version", {QStringLiteral("--version")});
    }

    // Standard output on a full device: every command that prints fails, saying why.
    void unwritableOutput()
    {
        QFETCH(QStringList, arguments);
        if (!QFile::exists(catalogPath())) {
            add(QStringLiteral("Games"), m_medium);
            add(QStringLiteral("Games"), m_medium);
        }
        const CliResult result = run(arguments, QStringLiteral("/dev/full"));
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QLatin1String("No space left on device")), qPrintable(result.err));
    }

    void optionNotTaken_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        const auto row = [](const char *name, const QStringList &arguments, const char *said) {
            QTest::newRow(name) << arguments << QString::fromLatin1(said);
        };
        row("update --all-levels",
            {QStringLiteral("update"), QStringLiteral("1"), QStringLiteral("--medium"), QStringLiteral("{medium}"),
             QStringLiteral("--all-levels"), QStringLiteral("--yes")},
            "update does not take --all-levels.");
        row("add --force",
            {QStringLiteral("add"), QStringLiteral("X"), QStringLiteral("--medium"), QStringLiteral("{medium}"),
             QStringLiteral("--force")},
            "add does not take --force.");
        row("add-images --medium",
            {QStringLiteral("add-images"), QStringLiteral("--medium"), QStringLiteral("{medium}"),
             QStringLiteral("x.img")},
            "add-images does not take --medium.");
        row("delete --zip",
            {QStringLiteral("delete"), QStringLiteral("1"), QStringLiteral("--yes"), QStringLiteral("--zip")},
            "delete does not take --zip.");
        row("disks --name", {QStringLiteral("disks"), QStringLiteral("--name"), QStringLiteral("*")},
            "disks does not take --name.");
        row("search --output",
            {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("*"), QStringLiteral("--output"),
             QStringLiteral("x")},
            "search does not take --output.");
        row("compact --format", {QStringLiteral("compact"), QStringLiteral("--format"), QStringLiteral("csv")},
            "compact does not take --format.");
        row("export --to", {QStringLiteral("export"), QStringLiteral("--to"), QStringLiteral("x")},
            "export does not take --to.");
    }

    // An option the command has no use for is refused before anything is done.
    void optionNotTaken()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        add(QStringLiteral("Games"), m_medium);
        writeMediumFile(m_medium + QStringLiteral("/NEW.TXT"), "new");
        const QStringList before = dumpRows(catalogPath());
        const CliResult result = run(arguments.replaceInStrings(QStringLiteral("{medium}"), m_medium));
        QCOMPARE(result.status, 2);
        QCOMPARE(linesOf(result.err).value(0), said);
        QCOMPARE(result.out, QString());
        QCOMPARE(dumpRows(catalogPath()), before);
    }

    // A catalog path with no catalog may be a slip of the keyboard: the new one made is named.
    void newCatalogIsSaid()
    {
        const QString path = place(QStringLiteral("new.mdb"));
        const CliResult made = run({QStringLiteral("--catalog"), path, QStringLiteral("disks")});
        QCOMPARE(made.status, 0);
        QCOMPARE(made.err, QStringLiteral("There was no catalog at %1: a new one was made there.\n").arg(path));
        const CliResult again = run({QStringLiteral("--catalog"), path, QStringLiteral("disks")});
        QCOMPARE(again.err, QString());
    }

    // Another program writing the catalog: the command that cannot write says which catalog.
    void heldCatalogIsNamed()
    {
        add(QStringLiteral("Games"), m_medium);
        CatalogHold writer(catalogPath(), QStringLiteral("BEGIN IMMEDIATE"));
        QVERIFY(writer.holding());
        const CliResult result = run({QStringLiteral("delete"), QStringLiteral("1"), QStringLiteral("--yes")});
        QVERIFY(writer.release());
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("The catalog %1 is in use by another program").arg(catalogPath())),
                 qPrintable(result.err));
    }

    void interruptUndoesTheCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // When to press Ctrl+C: once the progress line shows this; "fifo": once the export has
        // filled the FIFO it writes; "held": once the program can take it, while it waits for the
        // catalog another connection holds.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("disks"); // the disks afterwards
        const QStringList many{QStringLiteral("Many")};
        QTest::newRow("add") << QStringList{QStringLiteral("add"), QStringLiteral("Big"), QStringLiteral("--medium"),
                                            QStringLiteral("{many}")}
                             << "Logging \"Big\"\\.\\.\\. [0-9]{2,} folders"
                             << "Cancelled: nothing was changed." << many;
        QTest::newRow("update") << QStringList{QStringLiteral("update"), QStringLiteral("Many"),
                                               QStringLiteral("--medium"), QStringLiteral("{many}"),
                                               QStringLiteral("--yes")}
                                << "Updating \"Many\"\\.\\.\\. [0-9]{2,} folders"
                                << "Cancelled: nothing was changed." << many;
        // The image before stays added, the one after is not begun.
        QTest::newRow("add-images") << QStringList{QStringLiteral("add-images"), QStringLiteral("--all-levels"),
                                                   QStringLiteral("{first}"), QStringLiteral("{deep}"),
                                                   QStringLiteral("{third}")}
                                    << "\\[2/3\\][^\\r]* [0-9]{2,} folders"
                                    << "Cancelled: nothing was changed."
                                    << QStringList{QStringLiteral("FIRST"), QStringLiteral("Many")};
        QTest::newRow("export to a FIFO")
            << QStringList{QStringLiteral("export"), QStringLiteral("--output"), QStringLiteral("{fifo}")} << "fifo"
            << "Cancelled: the export stopped part-way." << many;
        QTest::newRow("compact, before its first step") << QStringList{QStringLiteral("compact")} << "held"
                                                        << "Cancelled: the catalog " << many;
    }

    // Ctrl+C while the command works: it stops at its next step, the catalog as it was before,
    // and ends with the status a shell gives a program ended by Ctrl+C.
    void interruptUndoesTheCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, when);
        QFETCH(QString, said);
        QFETCH(QStringList, disks);
        const QString many = manyFolders();
        add(QStringLiteral("Many"), many);
        // What the update finds changed: a file gone, a file new.
        QVERIFY(QFile::remove(many + QStringLiteral("/D7/F.TXT")));
        writeMediumFile(many + QStringLiteral("/NEW.TXT"), "new");
        const QString fifo = place(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([reader] { ::close(reader); });
        const QStringList images = makeImages();
        const QStringList before = dumpRows(catalogPath());

        arguments.replaceInStrings(QStringLiteral("{many}"), many).replaceInStrings(QStringLiteral("{fifo}"), fifo);
        arguments.replaceInStrings(QStringLiteral("{first}"), images.value(0))
            .replaceInStrings(QStringLiteral("{deep}"), images.value(1))
            .replaceInStrings(QStringLiteral("{third}"), images.value(2));
        std::optional<CatalogHold> held;
        if (when == QLatin1String("held")) {
            held.emplace(catalogPath(), QStringLiteral("BEGIN EXCLUSIVE"));
            QVERIFY(held->holding());
        }
        TerminalRun command(m_home, arguments);
        if (when == QLatin1String("fifo")) {
            // The export fills the FIFO and waits for its reader, which reads one part only.
            pollfd ready{reader, POLLIN, 0};
            QVERIFY(::poll(&ready, 1, 60000) == 1);
            command.interrupt();
            QVERIFY(!drain(reader).isEmpty());
        } else if (when == QLatin1String("held")) {
            // Let go well within the engine's wait, which would end the command otherwise.
            QTRY_VERIFY_WITH_TIMEOUT(command.catchesInterrupt(), 4000);
            command.interrupt();
        } else {
            // The terminal fills with the progress line long before the walk is done.
            QVERIFY2(command.waitFor(when), command.shown().constData());
            command.interrupt();
        }
        if (held) {
            QVERIFY(held->release());
        }
        const int status = command.finish();
        QVERIFY2(status == 130, command.shown().constData());
        QVERIFY2(command.shown().contains(said.toUtf8()), command.shown().constData());
        QStringList names;
        for (const QString &line : linesOf(run({QStringLiteral("disks")}).out).mid(1)) {
            names.append(line.section(u'\t', 1, 1));
        }
        QCOMPARE(names, disks);
        if (disks.size() == 1) {
            QCOMPARE(dumpRows(catalogPath()), before);
        }
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/newbase.mdb")));
    }
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_clifaults.moc"
