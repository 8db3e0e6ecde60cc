#include "media/apple/prodosimage.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/prodoswriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

const QDateTime stamp(QDate(1987, 3, 14), QTime(12, 30));

// Folders two deep, a file of one block (a seedling), files of several (saplings), an empty one.
ProdosWriter::Volume volume(int blocks)
{
    using Node = ProdosWriter::Node;
    ProdosWriter::Volume made{"APPLE.DISK", blocks, stamp, {}};
    Node games{"GAMES", true, {}, stamp.addDays(1), {{"LEVEL.1", false, QByteArray(20000, 'l'), stamp, {}}}};
    made.root = {
        {"README", false, "Read me.\r", stamp.addSecs(60), {}},
        {"DOCS",
         true,
         {},
         stamp,
         {{"NOTES", false, QByteArray(3000, 'n'), stamp.addDays(2), {}}, {"EMPTY", false, {}, stamp, {}}, games}}};
    return made;
}

// The reader's tree: "PATH SIZE DATE", folders with "/" and no size.
QStringList readerLines(ProdosImage &image, const QString &folder = {})
{
    QStringList lines;
    for (const MediumEntry &entry : image.list(folder)) {
        if (entry.volumeLabel) {
            continue;
        }
        const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
        lines.append(entry.folder ? path + u'/'
                                  : QStringLiteral("%1 %2 %3")
                                        .arg(path)
                                        .arg(entry.size)
                                        .arg(entry.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        if (entry.folder) {
            lines += readerLines(image, path);
        }
    }
    lines.sort();
    return lines;
}

} // namespace

// ProDOS volumes written by test support from the file system's description, in both sector
// orders, checked against floptool's listing (names, sizes, folders) and byte-patched damage.
class TestProdosImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes) const
    {
        return writeSeededImage(m_dir.filePath(name), bytes);
    }

private Q_SLOTS:
    // floptool lists an 800 KB volume as the reader does: every folder, name and size. (It shows
    // each month one higher than ProDOS counts them, so its dates are not compared.)
    void tree_matchesFloptool()
    {
        const QString path = write(QStringLiteral("disk800.img"), ProdosWriter::write(volume(1600)));
        QProcess floptool;
        floptool.start(QStringLiteral("floptool"), {"flopdir", "apple_gcr", "prodos", path});
        QVERIFY(floptool.waitForFinished(60000));
        // "file README  0x9", "dir  DOCS", "  file NOTES 0xbb8" (indented two a level); unused
        // entries are listed as "file" without a name.
        static const QRegularExpression line(QStringLiteral("^((?:  )*)(file|dir) +(\\S+)(?: +0x([0-9a-f]+))?"));
        QStringList expected;
        QStringList folders;
        for (const QString &text : QString::fromLatin1(floptool.readAllStandardOutput()).split(u'\n')) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch()) {
                continue;
            }
            folders.resize(m.capturedLength(1) / 2);
            const QString path = folders.isEmpty() ? m.captured(3) : folders.join(u'/') + u'/' + m.captured(3);
            if (m.captured(2) == u"dir") {
                expected.append(path + u'/');
                folders.append(m.captured(3));
            } else {
                expected.append(QStringLiteral("%1 %2").arg(path).arg(m.captured(4).toLongLong(nullptr, 16)));
            }
        }
        expected.sort();
        QCOMPARE(expected.size(), 6);
        ProdosImage image(path);
        QStringList lines = readerLines(image);
        for (QString &text : lines) {
            text = text.section(u' ', 0, 1); // the date, which floptool shows otherwise
        }
        QCOMPARE(lines, expected);
        QCOMPARE(image.volumeIdentity(),
                 (VolumeIdentity{QStringLiteral("APPLE.DISK"), QStringLiteral("198703141230")}));
    }

    void orders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dosOrder");
        QTest::newRow("ProDOS order") << "disk.po" << false;
        QTest::newRow("DOS 3.3 order under another name") << "disk.dsk" << true;
    }

    // A 5¼ diskette reads the same in either sector order: the tree with its dates, the contents,
    // the free blocks and the format.
    void orders()
    {
        QFETCH(QString, name);
        QFETCH(bool, dosOrder);
        const ProdosWriter::Volume made = volume(280);
        const QByteArray po = ProdosWriter::write(made);
        const QString path = write(name, dosOrder ? ProdosWriter::toDosOrder(po) : po);
        ProdosImage image(path);
        QCOMPARE(image.dosOrder(), dosOrder);
        const QString day = stamp.toString(QStringLiteral("yyyy-MM-dd "));
        QCOMPARE(readerLines(image), (QStringList{"DOCS/", "DOCS/EMPTY 0 " + day + "12:30", "DOCS/GAMES/",
                                                  "DOCS/GAMES/LEVEL.1 20000 " + day + "12:30",
                                                  "DOCS/NOTES 3000 1987-03-16 12:30", "README 9 " + day + "12:31"}));
        QCOMPARE(image.open(QStringLiteral("DOCS/GAMES/LEVEL.1"))->readAll(), QByteArray(20000, 'l'));
        QCOMPARE(image.open(QStringLiteral("README"))->readAll(), QByteArray("Read me.\r"));
        QCOMPARE(image.open(QStringLiteral("DOCS/EMPTY"))->readAll(), QByteArray());
        // 280 blocks less 7 for the system and 1 + 1 + 7 + 1 + 41 + 1 + 1 for the folders and files.
        QCOMPARE(image.freeBlocks(), 280 - 7 - 1 - 7 - 1 - 1 - 1 - 41);
        const std::optional<OpenedMedium> opened = openProdosImage(path);
        QVERIFY(opened);
        QCOMPARE(opened->format + u' ' + opened->capacity, QStringLiteral("Apple ProDOS 140 KB"));
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        // The root's entries: README in slot 1 of block 2, DOCS in slot 2.
        const auto entry = [](int slot) { return qsizetype(2 * 512 + 4 + slot * 39); };
        QTest::newRow("no volume") << Patch([](QByteArray &b) { b[2 * 512 + 4] = 0; }) << "open"
                                   << "is not a ProDOS volume image.";
        QTest::newRow("directory chain loops") << Patch([](QByteArray &b) {
            qToLittleEndian<quint16>(2, b.data() + 2 * 512 + 2); // the volume directory leads back to itself
        }) << "list "
                                               << "The root folder of %1 is damaged.";
        QTest::newRow("folder outside the volume")
            << Patch([=](QByteArray &b) { qToLittleEndian<quint16>(5000, b.data() + entry(2) + 0x11); }) << "list DOCS"
            << "%1 is damaged: block 5000 lies outside the volume.";
        QTest::newRow("folder's header of another kind") << Patch([=](QByteArray &b) {
            qToLittleEndian<quint16>(2, b.data() + entry(2) + 0x11); // DOCS's key block is the root's
        }) << "list DOCS"
                                                         << "The folder DOCS in %1 is damaged.";
        QTest::newRow("size larger than the volume")
            << Patch([=](QByteArray &b) { b[entry(1) + 0x17] = char(0x7F); }) << "read README"
            << "The file README in %1 is damaged: it is larger than the volume.";
        QTest::newRow("index outside the volume") << Patch([=](QByteArray &b) {
            b[entry(1)] = char(0x26);  // README made a sapling, its text read as its index
            b[entry(1) + 0x16] = 0x10; // of 4 KB and more
            const int key = qFromLittleEndian<quint16>(b.constData() + entry(1) + 0x11);
            b[key * 512 + 256] = char(0xFF); // the first block's high byte: 0xFF52
        }) << "read README"
                                                  << "%1 is damaged: block 65362 lies outside the volume.";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QByteArray bytes = ProdosWriter::write(volume(280));
        patch(bytes);
        const QString path = write(QStringLiteral("damaged.po"), bytes);
        verifyDamage([&] { return std::make_unique<ProdosImage>(path); }, failing, message, path);
    }

    // A file named .po is read as ProDOS; another only when it holds a volume.
    void opener()
    {
        QVERIFY(!openProdosImage(write(QStringLiteral("blank.dsk"), QByteArray(143360, '\0'))));
        QVERIFY_THROWS_EXCEPTION(MediumError,
                                 openProdosImage(write(QStringLiteral("blank.po"), QByteArray(143360, '\0'))));
        QVERIFY(openProdosImage(write(QStringLiteral("volume.bin"), ProdosWriter::write(volume(1600)))));
    }
};

QTEST_GUILESS_MAIN(TestProdosImage)
#include "tst_prodosimage.moc"
