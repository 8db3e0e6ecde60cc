#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/loggingcontext.h"
#include "media/fat/fatimage.h"
#include "support/diskimages.h"
#include "support/loggingtest.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QTest>

namespace {

const QDateTime logged(QDate(1998, 3, 7), QTime(14, 7, 8));

} // namespace

// The checksums an add or update takes of every file in its one read: checked against Python's
// zlib and hashlib over the same files, on a folder and on a FAT image made by mtools.
class TestFileHashing final : public LoggingTest
{
    Q_OBJECT

private:
    void put(const QString &path, const QByteArray &bytes)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, logged);
    }

    bool update(qint64 disk, bool hash)
    {
        LoggingContext updating = context();
        updating.hashFiles = hash;
        return prepareUpdate(updating, disk) && applyUpdate(updating, disk, false, false) == UpdateOutcome::Updated;
    }

    // "A:\PATH\NAME crc md5 sha1" of each of the disk's rows, in path order.
    QStringList sums(qint64 disk) const
    {
        QStringList lines;
        for (const FileRecord &file : m_catalog->files(disk, FileOrder::Natural)) {
            lines.append(QStringList{file.FilePath + file.FileName, file.FileCRC32, file.FileMD5, file.FileSHA1}.join(
                QLatin1Char(' ')));
        }
        lines.sort();
        return lines;
    }

    // The same lines as Python's zlib and hashlib give them for the folder's files.
    static QStringList pythonSums(const QString &folder)
    {
        const std::optional<QString> out = shellIn(
            folder,
            QStringLiteral("python3 -c 'import hashlib, os, zlib\n"
                           "for top, _, names in os.walk(\".\"):\n"
                           "    for name in names:\n"
                           "        path = os.path.join(top, name)[2:]\n"
                           "        data = open(path, \"rb\").read()\n"
                           "        print(\"A:\\\\\" + path.replace(\"/\", \"\\\\\"), \"%08x\" % zlib.crc32(data),\n"
                           "              hashlib.md5(data).hexdigest(), hashlib.sha1(data).hexdigest())'"));
        if (!out) {
            return {};
        }
        QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }

    void putFixture()
    {
        // Larger than one read of the data, an empty file, and files one and two levels down.
        put(QStringLiteral("BIG.BIN"), randomBytes(300 * 1024 + 17, 1));
        put(QStringLiteral("EMPTY.TXT"), QByteArray());
        put(QStringLiteral("README.TXT"), "hello\r\n");
        put(QStringLiteral("GAMES/DOOM.EXE"), randomBytes(4099, 2));
        put(QStringLiteral("GAMES/SUB/LEVEL.DAT"), randomBytes(511, 3));
    }

private Q_SLOTS:
    void init() { startTest(); }

    void cleanup() { m_catalog.reset(); }

    void add_takesTheSumsPythonGives_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("folder") << false;
        QTest::newRow("FAT image") << true;
    }
    void add_takesTheSumsPythonGives()
    {
        QFETCH(bool, image);
        putFixture();
        if (image) {
            const QString file = m_dir.filePath(QStringLiteral("sums.img"));
            QFile::remove(file);
            if (!DiskImages::buildImage(
                    file, {{QStringLiteral("mformat"), QStringLiteral("-C"), QStringLiteral("-f"),
                            QStringLiteral("1440"), QStringLiteral("-i"), file, QStringLiteral("::")},
                           {QStringLiteral("mcopy"), QStringLiteral("-s"), QStringLiteral("-i"), file,
                            m_floppy + QStringLiteral("/BIG.BIN"), m_floppy + QStringLiteral("/EMPTY.TXT"),
                            m_floppy + QStringLiteral("/README.TXT"), m_floppy + QStringLiteral("/GAMES"),
                            QStringLiteral("::")}})) {
                QSKIP("mtools is not available");
            }
            m_drives.drive(1).openMedium = [file] { return std::move(openFatImage(file).value().medium); };
        }
        const QStringList expected = pythonSums(m_floppy);
        QCOMPARE(expected.size(), 5);
        const qint64 disk = addHashed(true);
        QVERIFY(disk);
        QCOMPARE(sums(disk), expected);
        QVERIFY(m_messages.shown().isEmpty());
    }

    // Without hashing nothing is taken; an update with it takes every file's sums; an update
    // without it keeps the sums of the files it finds unchanged and drops those of a file changed,
    // which no longer hold.
    void update_takesOrKeepsTheSums()
    {
        put(QStringLiteral("SAME.TXT"), "same");
        put(QStringLiteral("EDITED.TXT"), "before");
        const qint64 disk = addHashed(false);
        QVERIFY(disk);
        QCOMPARE(sums(disk), QStringList({"A:\\EDITED.TXT   ", "A:\\SAME.TXT   "}));

        QVERIFY(update(disk, true));
        const QStringList before = sums(disk);
        QCOMPARE(before, pythonSums(m_floppy));

        writeMediumFile(m_floppy + QStringLiteral("/EDITED.TXT"), "after!", logged.addSecs(60));
        put(QStringLiteral("NEW.TXT"), "new");
        QVERIFY(update(disk, false));
        QCOMPARE(sums(disk), QStringList({"A:\\EDITED.TXT   ", "A:\\NEW.TXT   ", before.at(1)}));
    }

    // Each file's type from its content as `file` tells it of the same bytes read from a pipe, on
    // files made by the tools that make them; a file changed on an update without types loses its
    // type, the others keep theirs.
    void add_takesTheTypesFileGives()
    {
        put(QStringLiteral("README.TXT"), "plain text\n");
        put(QStringLiteral("EMPTY"), QByteArray());
        put(QStringLiteral("DATA.BIN"), randomBytes(5000, 4));
        if (!shellIn(m_floppy, QStringLiteral("zip -q ARC.ZIP README.TXT && gzip -c README.TXT > README.GZ && "
                                              "mformat -C -f 1440 -i DISK.IMG ::"))) {
            QSKIP("zip, gzip or mtools is not available");
        }
        const std::optional<QString> expected = shellIn(
            m_floppy,
            QStringLiteral("for f in *; do printf 'A:\\\\%s ' \"$f\"; cat \"$f\" | file -b --mime-type -; done"));
        QVERIFY(expected);
        QStringList lines = expected->split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines.size(), 6);
        QVERIFY2(lines.contains(QStringLiteral("A:\\ARC.ZIP application/zip")), qPrintable(lines.join(u'\n')));

        LoggingContext adding = context();
        adding.typeFiles = true;
        const std::optional<AddedDisk> added = addDiskToCatalog(adding, QStringLiteral("Types"), false, false, false);
        QVERIFY(added);
        QStringList types;
        QStringList descriptions;
        for (const FileRecord &file : m_catalog->files(added->ID, FileOrder::Natural)) {
            types.append(file.FilePath + file.FileName + QLatin1Char(' ') + file.FileMime);
            descriptions.append(file.FileMagic);
            QCOMPARE(file.FileSHA1, QString()); // types only
        }
        types.sort();
        QCOMPARE(types, lines);
        QVERIFY2(descriptions.contains(QStringLiteral("ASCII text")), qPrintable(descriptions.join(u'\n')));

        writeMediumFile(m_floppy + QStringLiteral("/README.TXT"), "changed\n", logged.addSecs(60));
        QVERIFY(update(added->ID, false));
        for (const FileRecord &file : m_catalog->files(added->ID, FileOrder::Natural)) {
            QCOMPARE(file.FileMime.isEmpty(), file.FileName == QLatin1String("README.TXT"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileHashing)
#include "tst_filehashing.moc"
