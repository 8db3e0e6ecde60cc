#include "media/hfs/hfsimage.h"
#include "media/hfs/macroman.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/fuzzseeds.h"
#include "support/shellcommand.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

quint32 be32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 be16(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

// A MacBinary II file (a 128-byte header, then the forks, each padded to 128 bytes), which hcopy
// -m writes to the volume with its type, creator, forks and dates.
QByteArray macBinary(QByteArrayView name, const QByteArray &data, const QByteArray &resource, quint32 modified)
{
    QByteArray header(128, '\0');
    header[1] = char(name.size());
    header.replace(2, name.size(), name.toByteArray());
    header.replace(65, 8, "APPLTOOL");
    qToBigEndian<quint32>(quint32(data.size()), header.data() + 83);
    qToBigEndian<quint32>(quint32(resource.size()), header.data() + 87);
    qToBigEndian<quint32>(modified, header.data() + 91);
    qToBigEndian<quint32>(modified, header.data() + 95);
    header[122] = char(129);
    header[123] = char(129);
    quint16 crc = 0; // CRC-16/XMODEM of the bytes before it
    for (qsizetype i = 0; i < 124; ++i) {
        crc ^= quint16(uchar(header[i]) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x8000 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
    }
    qToBigEndian<quint16>(crc, header.data() + 124);
    const auto padded = [](const QByteArray &fork) -> QByteArray {
        return fork + QByteArray((128 - fork.size() % 128) % 128, '\0');
    };
    return header + padded(data) + padded(resource);
}

// Where the catalog B-tree's leaf record of the name (in Mac OS Roman) begins its data.
qsizetype recordData(const QByteArray &image, QByteArrayView name)
{
    const qsizetype nameAt = image.indexOf(QByteArray(char(name.size()) + name.toByteArray()));
    const qsizetype key = nameAt - 6;
    return key + ((uchar(image[key]) + 2) & ~1);
}

// Where the catalog file begins: its first extent's first allocation block.
qsizetype catalogStart(const QByteArray &image)
{
    return be16(image, 1024 + 0x1C) * 512 + be16(image, 1024 + 0x96) * qsizetype(be32(image, 1024 + 0x14));
}

// The catalog's first leaf: the node its header node names (bthFNode).
quint32 firstLeafNode(const QByteArray &image)
{
    return be32(image, catalogStart(image) + 24);
}

qsizetype firstLeaf(const QByteArray &image)
{
    return catalogStart(image) + firstLeafNode(image) * 512;
}

} // namespace

// HFS volumes made by hfsutils (hformat, hmkdir, hcopy), compared with hls's listing, and
// byte-patched damage.
class TestHfsImage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString local(const QString &name) const { return m_dir.filePath(name); }

    // Runs hfsutils through the shell (so that a name can hold Mac OS Roman bytes, as $'\x8E').
    QByteArray hfs(const QString &command) const { return runShell(command, m_dir.path()).value_or(QByteArray()); }

    // A volume of the size with folders two deep, a folder and a file whose names hold "/", a
    // Mac OS Roman name, and a file with both forks and dates of its own.
    QString makeVolume(const QString &name, int kilobytes) const
    {
        const QString image = local(name);
        QFile::remove(image);
        hfs(QStringLiteral("dd if=/dev/zero of=%1 bs=1024 count=%2 2>/dev/null && hformat -l 'Mac Disk' %1 >/dev/null"
                           " && hmount %1 >/dev/null && hmkdir :Folder ':Folder:Sub/Slash' :Folder:Deep"
                           " && hcopy -r readme ':Read Me' && hcopy -r readme ':Folder:Sub/Slash:Caf'$'\\x8E'"
                           " && hcopy -r big ':Folder:Deep:A/B' && hcopy -m tool.bin :Tool && humount")
                .arg(image)
                .arg(kilobytes));
        copyFuzzSeed(image);
        return image;
    }

    // hls -l -R -a's entries as "path|kind|size|date", the path's parts joined by "/", names read
    // from Mac OS Roman by iconv; the date as hls shows it (the time for this year's, else the year).
    QStringList hlsEntries(const QString &image) const
    {
        const QString listed = QString::fromUtf8(
            hfs(QStringLiteral("hmount %1 >/dev/null && hls -l -R -a | iconv -f MACINTOSH -t UTF-8 && humount")
                    .arg(image)));
        // f  APPL/TOOL      3000      1000 Jan 24  1999 Tool
        // d          2 items               Jan  3 09:57 Folder
        static const QRegularExpression line(
            QStringLiteral("^([fd])  (?:\\S{4}/\\S{4} +(\\d+) +(\\d+)|\\s+\\d+ items?\\s+) "
                           "(\\w{3} [ \\d]\\d (?:\\d\\d:\\d\\d| \\d{4})) (.+)$"));
        QStringList entries;
        QString folder;
        for (const QString &text : listed.split(u'\n', Qt::SkipEmptyParts)) {
            if (text.startsWith(u':') && text.endsWith(u':')) {
                folder = text.mid(1).chopped(1).split(u':').join(u'/');
                continue;
            }
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch()) {
                qWarning() << "hls line not understood:" << text;
                continue;
            }
            const qint64 size = m.captured(2).toLongLong() + m.captured(3).toLongLong();
            const QString path = folder.isEmpty() ? m.captured(5) : folder + u'/' + m.captured(5);
            entries.append(QStringLiteral("%1|%2|%3|%4").arg(path, m.captured(1)).arg(size).arg(m.captured(4)));
        }
        entries.sort();
        return entries;
    }

    // The reader's entries as hlsEntries shows them.
    static QStringList readerEntries(HfsImage &image, const QString &folder = {})
    {
        QStringList entries;
        for (const MediumEntry &entry : image.list(folder)) {
            if (entry.volumeLabel) {
                continue;
            }
            const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
            const QDateTime &time = entry.modified;
            const QLocale c = QLocale::c();
            const QString day = QStringLiteral("%1 %2").arg(c.toString(time, u"MMM")).arg(time.date().day(), 2);
            const bool recent = time.date().year() == QDate::currentDate().year();
            const QString shown =
                recent ? day + c.toString(time, u" HH:mm") : day + QStringLiteral("  %1").arg(time.date().year());
            // hls counts a folder's items where a file's size goes.
            entries.append(QStringLiteral("%1|%2|%3|%4")
                               .arg(path, entry.folder ? QStringLiteral("d") : QStringLiteral("f"))
                               .arg(entry.folder ? 0 : entry.size)
                               .arg(shown));
            if (entry.folder) {
                entries += readerEntries(image, path);
            }
        }
        entries.sort();
        return entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DiskImages::writeFile(local(QStringLiteral("readme")), "Read me first.\n");
        DiskImages::writeFile(local(QStringLiteral("big")), QByteArray(70000, 'b'));
        // 3,000,000,000 seconds after 1904 began: 24 January 1999, 05:20.
        DiskImages::writeFile(local(QStringLiteral("tool.bin")),
                              macBinary("Tool", QByteArray(1000, 'D'), QByteArray(3000, 'R'), 3000000000U));
    }

    void tree_matchesHls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kilobytes");
        QTest::addColumn<QString>("capacity");
        QTest::newRow("800 KB") << "mac800.dsk" << 800 << "800 KB";
        QTest::newRow("1.44 MB") << "mac1440.img" << 1440 << "1.44 MB";
        QTest::newRow("a 10 MB volume") << "mac10m.hfs" << 10240 << "10 MB";
    }

    // (hformat makes nothing smaller than 800 KB.) Every folder and file hls lists, with its size (both forks) and
    // date; the contents of the data forks; the label, free space and format.
    void tree_matchesHls()
    {
        QFETCH(QString, name);
        QFETCH(int, kilobytes);
        const QString path = makeVolume(name, kilobytes);
        HfsImage image(path);
        const QStringList expected = hlsEntries(path);
        QCOMPARE(expected.size(), 7);
        // hls shows a folder's count of items in place of a size; the reader's folders have none.
        QStringList shown = readerEntries(image);
        QStringList oracle = expected;
        oracle.replaceInStrings(QRegularExpression(QStringLiteral("\\|d\\|\\d+\\|")), QStringLiteral("|d|0|"));
        QCOMPARE(shown, oracle);

        QCOMPARE(image.open(QStringLiteral("Read Me"))->readAll(), QByteArray("Read me first.\n"));
        QCOMPARE(image.open(QStringLiteral("Folder/Deep/A/B"))->readAll(), QByteArray(70000, 'b'));
        QCOMPARE(image.open(QStringLiteral("Folder/Sub/Slash/Café"))->readAll(), QByteArray("Read me first.\n"));
        QCOMPARE(image.open(QStringLiteral("Tool"))->readAll(), QByteArray(1000, 'D'));
        const QList<MediumEntry> root = image.list({});
        const auto tool =
            std::find_if(root.cbegin(), root.cend(), [](const MediumEntry &e) { return e.name == u"Tool"; });
        QVERIFY(tool != root.cend());
        QCOMPARE(tool->modified, QDateTime(QDate(1999, 1, 24), QTime(5, 20)));
        QCOMPARE(image.volumeIdentity().label, QStringLiteral("Mac Disk"));
        QCOMPARE(image.volumeIdentity().serial.size(), 8);

        const QString volume = QString::fromUtf8(hfs(QStringLiteral("hmount %1 && humount").arg(path)));
        const qint64 freeBytes = volume.section(QStringLiteral("Volume has "), 1).section(u' ', 0, 0).toLongLong();
        QVERIFY(freeBytes > 0);
        const std::optional<OpenedMedium> opened = openHfsImage(path);
        QVERIFY(opened);
        QCOMPARE(opened->format, QStringLiteral("Mac HFS"));
        QTEST(opened->capacity, "capacity");
        QCOMPARE(opened->freeBytes, freeBytes);
    }

    void macRoman_readsAsIconvDoes()
    {
        QByteArray upper;
        for (int code = 0x80; code < 0x100; ++code) {
            upper.append(char(code));
        }
        DiskImages::writeFile(local(QStringLiteral("upper")), upper);
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {"-f", "MACINTOSH", "-t", "UTF-8", local(QStringLiteral("upper"))});
        QVERIFY(iconv.waitForFinished());
        const QString decoded = decodeMacRoman(upper);
        // glibc reads C6 as the Greek capital delta and F0 as a private code of its own; Apple's
        // table gives the increment sign and the Apple logo's U+F8FF.
        QString expected = QString::fromUtf8(iconv.readAllStandardOutput());
        QCOMPARE(expected.size(), 128);
        expected[0xC6 - 0x80] = QChar(0x2206);
        expected[0xF0 - 0x80] = QChar(0xF8FF);
        QCOMPARE(decoded, expected);
        QCOMPARE(QSet<QChar>(decoded.cbegin(), decoded.cend()).size(), 128);
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing"); // "open" (the image), "list FOLDER" or "read FILE"
        QTest::addColumn<QString>("message");
        QTest::newRow("no volume") << Patch([](QByteArray &b) { b.fill(0); }) << "open"
                                   << "is not an HFS volume image.";
        QTest::newRow("leaves loop") << Patch([](QByteArray &b) {
            qToBigEndian<quint32>(firstLeafNode(b), b.data() + firstLeaf(b)); // the first leaf leads to itself
        }) << "open"
                                     << "The catalog of %1 is damaged: the catalog's chain of leaves loops.";
        QTest::newRow("catalog outside the volume")
            << Patch([](QByteArray &b) { qToBigEndian<quint16>(0xFFF0, b.data() + 1024 + 0x96); }) << "open"
            << "The catalog of %1 is damaged: its blocks lie outside the volume.";
        QTest::newRow("leaf counts more records than it holds")
            << Patch([](QByteArray &b) { qToBigEndian<quint16>(250, b.data() + firstLeaf(b) + 10); }) << "open"
            << "The catalog of %1 is damaged: catalog node";
        QTest::newRow("file outside the volume")
            << Patch([](QByteArray &b) { qToBigEndian<quint16>(0xFFF0, b.data() + recordData(b, "Read Me") + 74); })
            << "read Read Me"
            << "The file Read Me in %1 is damaged: its blocks lie outside the volume.";
        QTest::newRow("file larger than the volume")
            << Patch([](QByteArray &b) { qToBigEndian<quint32>(0x7FFFFFFF, b.data() + recordData(b, "Read Me") + 26); })
            << "read Read Me"
            << "The file Read Me in %1 is damaged: it is larger than the volume.";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QByteArray bytes = DiskImages::readFile(makeVolume(QStringLiteral("whole.hfs"), 800));
        patch(bytes);
        const QString path = local(QStringLiteral("damaged.hfs"));
        DiskImages::writeFile(path, bytes);
        copyFuzzSeed(path);
        verifyDamage([&] { return std::make_unique<HfsImage>(path); }, failing, message, path);
    }

    // A file named .hfs is read as HFS; another only when it holds a volume; HFS Plus is named.
    void opener()
    {
        const QByteArray volume = DiskImages::readFile(makeVolume(QStringLiteral("opener.hfs"), 800));
        DiskImages::writeFile(local(QStringLiteral("volume.bin")), volume);
        QVERIFY(openHfsImage(local(QStringLiteral("volume.bin"))));
        DiskImages::writeFile(local(QStringLiteral("blank.bin")), QByteArray(819200, '\0'));
        QVERIFY(!openHfsImage(local(QStringLiteral("blank.bin"))));
        DiskImages::writeFile(local(QStringLiteral("empty.img")), QByteArray()); // no block to look at
        QVERIFY(!openHfsImage(local(QStringLiteral("empty.img"))));
        DiskImages::writeFile(local(QStringLiteral("blank.hfs")), QByteArray(819200, '\0'));
        QVERIFY_THROWS_EXCEPTION(MediumError, openHfsImage(local(QStringLiteral("blank.hfs"))));
        QByteArray plus(819200, '\0');
        plus.replace(1024, 4, "H+\0\x04", 4);
        DiskImages::writeFile(local(QStringLiteral("plus.img")), plus);
        try {
            openHfsImage(local(QStringLiteral("plus.img")));
            QFAIL("HFS Plus taken");
        } catch (const MediumError &error) {
            QVERIFY2(error.text().contains(QStringLiteral("holds an HFS Plus volume")), qPrintable(error.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestHfsImage)
#include "tst_hfsimage.moc"
