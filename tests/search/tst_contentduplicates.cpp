#include "catalog/catalog.h"
#include "catalog/filesums.h"
#include "search/contentduplicates.h"
#include "support/catalogfixtures.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

FileSums sums(const char *crc, const char *sha1)
{
    return {QLatin1String(crc), QStringLiteral("md5"), QLatin1String(sha1)};
}

} // namespace

// The duplicates by content on a real catalog file: names aside, size and CRC-32 group the files
// and entries of several disks, and SHA-1 tells apart files whose CRC-32s collide.
class TestContentDuplicates final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static qint64 file(Catalog &catalog, qint64 disk, const QString &name, qint64 size,
                       const std::optional<FileSums> &fileSums)
    {
        const qint64 id = catalog.addFile({0, disk, name, QStringLiteral("A:\\"), size, {}, true, false, {}});
        FileSumRows(catalog).set(id, fileSums);
        return id;
    }

    // "group name disk path [archive] CRC" a copy.
    static QStringList lines(const QList<DuplicateGroup> &groups)
    {
        QStringList result;
        for (qsizetype group = 0; group < groups.size(); ++group) {
            for (const DuplicateCopy &copy : groups.at(group).copies) {
                QStringList fields = duplicateFields(group + 1, groups.at(group), copy);
                fields.removeAt(3); // the disk's ID
                result.append(fields.join(u' ').simplified());
            }
        }
        return result;
    }

private Q_SLOTS:
    void groupsBySizeAndSum()
    {
        auto catalog = Catalog::create(m_dir.filePath(QStringLiteral("content.mdb")));
        const qint64 one = catalog->addDisk({0, QStringLiteral("One"), {}, {}, 0, {}});
        const qint64 two = catalog->addDisk({0, QStringLiteral("Two"), {}, {}, 0, {}});
        const qint64 three = catalog->addDisk({0, QStringLiteral("Three"), {}, {}, 0, {}});
        // One content under two names on two disks, and again on one disk only.
        file(*catalog, one, QStringLiteral("DOOM.EXE"), 100, sums("0000abcd", "aa"));
        file(*catalog, two, QStringLiteral("RENAMED.EXE"), 100, sums("0000abcd", "aa"));
        file(*catalog, one, QStringLiteral("A.TXT"), 5, sums("11111111", "bb"));
        file(*catalog, one, QStringLiteral("A2.TXT"), 5, sums("11111111", "bb"));
        // One name and size, two contents: no group. A file without sums is in none.
        file(*catalog, one, QStringLiteral("SAME.DAT"), 7, sums("22222222", "cc"));
        file(*catalog, two, QStringLiteral("SAME.DAT"), 7, sums("33333333", "dd"));
        file(*catalog, two, QStringLiteral("DOOM.EXE"), 100, std::nullopt);
        // CRC-32s that collide, SHA-1s that do not: two groups, the entry of that CRC in each.
        file(*catalog, one, QStringLiteral("X.BIN"), 9, sums("44444444", "ee"));
        file(*catalog, two, QStringLiteral("Y.BIN"), 9, sums("44444444", "ff"));
        const qint64 archive = file(*catalog, three, QStringLiteral("PACK.ZIP"), 50, std::nullopt);
        addZipEntry(*catalog, {0, archive, QStringLiteral("IN.BIN"), {}, {}, 3, 9, {}, {}, true, 0x44444444});
        addZipEntry(*catalog, {0, archive, QStringLiteral("OTHER.BIN"), {}, {}, 3, 9, {}, {}, true, 0x55555555});

        QCOMPARE(lines(findContentDuplicates(*catalog)),
                 QStringList({"1 DOOM.EXE 100 One A:\\ 0000ABCD", "1 RENAMED.EXE 100 Two A:\\ 0000ABCD",
                              "2 IN.BIN 9 Three A:\\ PACK.ZIP 44444444", "2 Y.BIN 9 Two A:\\ 44444444",
                              "3 X.BIN 9 One A:\\ 44444444", "3 IN.BIN 9 Three A:\\ PACK.ZIP 44444444"}));
    }
};

QTEST_GUILESS_MAIN(TestContentDuplicates)
#include "tst_contentduplicates.moc"
