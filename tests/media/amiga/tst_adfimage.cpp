#include "media/amiga/adfimage.h"
#include "support/adfwriter.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

// unadf's output, read as the ISO-8859-1 it writes names in; nothing (with a warning) on failure.
QString unadf(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("unadf"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "unadf" << arguments.join(u' ') << "failed:" << process.readAllStandardError();
        return {};
    }
    return QString::fromLatin1(process.readAllStandardOutput());
}

const QDateTime stamp(QDate(1994, 3, 5), QTime(13, 14, 16));

// A tree with folders three deep, an ISO-8859-1 name, one with a backslash, a file of more blocks
// than its header lists (so that extension blocks hold the rest), an empty file and comments.
AdfWriter::Disk disk(bool fast, bool international, bool high)
{
    using Node = AdfWriter::Node;
    AdfWriter::Disk made{"Workbench", fast, international, high, stamp.addDays(-30), {}};
    Node deep{"Deep", true, {}, stamp.addSecs(60), {}, {{"Back\\slash", false, "b", stamp, {}, {}}}};
    Node sub{"Sub", true, {}, stamp, {}, {deep, {"Empty", false, {}, stamp.addDays(1), {}, {}}}};
    made.root = {{"Read Me", false, "Read me first.\n", stamp, "the first to read", {}},
                 {"Docs",
                  true,
                  {},
                  stamp,
                  {},
                  {{"Caf\xE9", false, QByteArray(2000, 'c'), stamp.addSecs(3), {}, {}},
                   {"Big", false, QByteArray(40000, 'g'), stamp, {}, {}},
                   sub}}};
    return made;
}

// Every file's contents in the tree, by path.
void contentsOf(const QList<AdfWriter::Node> &nodes, const QString &folder, QHash<QString, QByteArray> &files)
{
    for (const AdfWriter::Node &node : nodes) {
        const QString path =
            folder.isEmpty() ? QString::fromLatin1(node.name) : folder + u'/' + QString::fromLatin1(node.name);
        if (node.folder) {
            contentsOf(node.children, path, files);
        } else {
            files.insert(path, node.contents);
        }
    }
}

// The reader's tree as unadf -l -r lists it: "SIZE  DATE  TIME  PATH", folders with "/" and no
// size, a comment after ", ".
QStringList readerLines(AdfImage &image, const QString &folder = {})
{
    QStringList lines;
    for (const MediumEntry &entry : image.list(folder)) {
        if (entry.volumeLabel) {
            continue;
        }
        const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
        lines.append(QStringLiteral("%1 %2 %3%4")
                         .arg(entry.folder ? QString() : QString::number(entry.size),
                              entry.modified.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), path,
                              entry.folder ? QStringLiteral("/") : QString()) +
                     (entry.comment.isEmpty() ? QString() : QStringLiteral(", ") + entry.comment));
        if (entry.folder) {
            lines += readerLines(image, path);
        }
    }
    return lines;
}

} // namespace

// Amiga diskettes written by test support from the file system's description, checked against
// unadf's listing and contents, and byte-patched damage.
class TestAdfImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes) const
    {
        return writeSeededImage(m_dir.filePath(name), bytes);
    }

private Q_SLOTS:
    void tree_matchesUnadf_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<bool>("international");
        QTest::addColumn<bool>("high");
        QTest::addColumn<QString>("format");
        QTest::newRow("OFS DD") << false << false << false << "Amiga DD 880 KB";
        QTest::newRow("OFS international DD") << false << true << false << "Amiga DD 880 KB";
        QTest::newRow("FFS international DD") << true << true << false << "Amiga DD 880 KB";
        QTest::newRow("FFS HD") << true << false << true << "Amiga HD 1.76 MB";
    }

    // Every folder and file as unadf lists them (names, sizes, dates, folders), the contents as
    // unadf extracts them, the label, the share of the disk in use and the format.
    void tree_matchesUnadf()
    {
        QFETCH(bool, fast);
        QFETCH(bool, international);
        QFETCH(bool, high);
        const AdfWriter::Disk made = disk(fast, international, high);
        const QString path = write(QStringLiteral("disk.adf"), AdfWriter::write(made));
        const QString listed = unadf({"-l", "-r", path});
        // "  40000  1994/03/05  13:14:16  Docs/Big", and "..., the first to read" after a comment.
        static const QRegularExpression line(
            QStringLiteral("^ *(\\d*)  (\\d{4}/\\d\\d/\\d\\d)  (\\d\\d:\\d\\d:\\d\\d)  (.+?)(, .*)?$"));
        QStringList expected;
        for (const QString &text : listed.split(u'\n')) {
            if (const QRegularExpressionMatch m = line.match(text); m.hasMatch()) {
                expected.append(QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(u' ') +
                                m.captured(5));
            }
        }
        QCOMPARE(expected.size(), 8);
        AdfImage image(path);
        QStringList lines = readerLines(image);
        lines.sort();
        expected.sort();
        QCOMPARE(lines, expected);

        QHash<QString, QByteArray> files;
        contentsOf(made.root, {}, files);
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            QCOMPARE(image.open(file.key())->readAll(), file.value());
            if (file.key().toLatin1() != file.key().toUtf8()) {
                continue; // the program's arguments go out in UTF-8, which unadf does not read
            }
            QProcess extract;
            extract.start(QStringLiteral("unadf"), {"-p", path, file.key().toLatin1()});
            QVERIFY(extract.waitForFinished());
            QCOMPARE(extract.readAllStandardOutput(), file.value());
        }
        QCOMPARE(image.volumeIdentity().label, QStringLiteral("Workbench"));
        // unadf: 'Volume : Floppy 880 KBytes, "Workbench" between sectors [0-1759]. OFS . Filled at 5.5%.'
        const QString filled = listed.section(QStringLiteral("Filled at "), 1).section(u'%', 0, 0);
        QCOMPARE(QString::number(100.0 - 100.0 * image.freeBlocks() / image.blocks(), 'f', 1), filled);
        const std::optional<OpenedMedium> opened = openAdfImage(path);
        QVERIFY(opened);
        QTEST(QString(opened->format + u' ' + opened->capacity), "format");
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing"); // "open" (the image), "list FOLDER" or "read FILE"
        QTest::addColumn<QString>("message");
        using AdfWriter::fixChecksum;
        using AdfWriter::headerBlock;
        const auto set = [](QByteArray &b, qsizetype block, qsizetype at, quint32 value) {
            qToBigEndian<quint32>(value, b.data() + block * 512 + at);
            fixChecksum(b, block);
        };
        QTest::newRow("no boot block") << Patch([](QByteArray &b) { b[0] = 'X'; }) << "open"
                                       << "is not an Amiga diskette image.";
        QTest::newRow("root's checksum wrong") << Patch([](QByteArray &b) { b[880 * 512 + 0x1B1] = 'w'; }) << "open"
                                               << "the checksum of its root block 880 is wrong.";
        QTest::newRow("hash chain loops") << Patch([=](QByteArray &b) {
            const qsizetype docs = headerBlock(b, "Docs");
            set(b, docs, 512 - 16, quint32(docs)); // Docs's chain leads back to itself
        }) << "list "
                                          << "The root folder of %1 is damaged.";
        QTest::newRow("entry outside the disk") << Patch([=](QByteArray &b) {
            const qsizetype docs = headerBlock(b, "Docs");
            for (qsizetype slot = 0x18; slot < 0x18 + 72 * 4; slot += 4) {
                if (qFromBigEndian<quint32>(b.constData() + docs * 512 + slot) != 0) {
                    set(b, docs, slot, 5000);
                }
            }
        }) << "list Docs"
                                                << "%1 is damaged: block 5000 lies outside the disk.";
        QTest::newRow("entry of another folder") << Patch([=](QByteArray &b) {
            set(b, headerBlock(b, "Docs/Big"), 512 - 12, 880); // its parent says the root
        }) << "list Docs"
                                                 << "The folder Docs in %1 is damaged.";
        QTest::newRow("size larger than its blocks")
            << Patch([=](QByteArray &b) { set(b, headerBlock(b, "Read Me"), 0x144, 3000); }) << "read Read Me"
            << "The file Read Me in %1 is damaged: its blocks end before its size.";
        QTest::newRow("data block listed twice") << Patch([=](QByteArray &b) {
            const qsizetype big = headerBlock(b, "Docs/Big");
            set(b, big, 0x18 + 70 * 4, qFromBigEndian<quint32>(b.constData() + big * 512 + 0x18 + 71 * 4));
        }) << "read Docs/Big"
                                                 << "The file Docs/Big in %1 is damaged: block";
    }

    // Damage gives a message naming the image and what is wrong; nothing hangs.
    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QByteArray bytes = AdfWriter::write(disk(false, false, false));
        patch(bytes);
        const QString path = write(QStringLiteral("damaged.adf"), bytes);
        verifyDamage([&] { return std::make_unique<AdfImage>(path); }, failing, message, path);
    }

    // A file named .adf is read as an Amiga diskette; another only by its size and boot block.
    void opener()
    {
        const QByteArray made = AdfWriter::write(disk(true, false, false));
        QVERIFY(openAdfImage(write(QStringLiteral("amiga.img"), made)));
        QVERIFY(!openAdfImage(write(QStringLiteral("blank.img"), QByteArray(made.size(), '\0'))));
        QVERIFY_THROWS_EXCEPTION(MediumError, openAdfImage(write(QStringLiteral("blank.adf"), QByteArray(1000, '\0'))));
    }
};

QTEST_GUILESS_MAIN(TestAdfImage)
#include "tst_adfimage.moc"
