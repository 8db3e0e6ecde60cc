// 7z archives read from their own header, entry for entry as 7-Zip lists them: made by 7-Zip at
// test time with each of its methods and filters, and byte-built for the layouts it lists but
// does not write.

#include "archives/archivefiles.h"
#include "support/sevenzipfixture.h"

#include <QHash>

Q_DECLARE_METATYPE(SevenZipFile)

class TestSevenZip final : public ArchiveFilesTest
{
    Q_OBJECT

private:
    // The archive read as 7-Zip lists it: each entry's name (a folder's with "/"), size, packed
    // size and method (an entry without data stored).
    void compareWithSevenZip(const QString &archive)
    {
        const QString listing = shell(QStringLiteral("7z l -slt -psecret %1 | sed '1,/^----------$/d'").arg(archive));
        QStringList expected;
        for (const QString &block : listing.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            QHash<QString, QString> fields;
            for (const QString &line : block.split(QLatin1Char('\n'))) {
                fields.insert(line.section(QStringLiteral(" = "), 0, 0), line.section(QStringLiteral(" = "), 1));
            }
            if (!fields.contains(QStringLiteral("Path"))) {
                continue;
            }
            const bool folder = fields.value(QStringLiteral("Attributes")).startsWith(QLatin1Char('D')) ||
                                fields.value(QStringLiteral("Folder")) == QLatin1String("+");
            const QString method = fields.value(QStringLiteral("Method"));
            expected.append(sizesLine(fields.value(QStringLiteral("Path")) + (folder ? "/" : ""),
                                      fields.value(QStringLiteral("Size")).toLongLong(),
                                      fields.value(QStringLiteral("Packed Size")).toLongLong()) +
                            QLatin1Char(' ') + (method.isEmpty() ? QStringLiteral("Stored") : method));
        }
        QVERIFY2(!expected.isEmpty(), qPrintable(listing));
        ZipDir reader;
        QCOMPARE(read(archive, reader), ZipDir::Read);
        QStringList seen;
        for (const ZipDirEntry &got : reader.entries()) {
            seen.append(sizesLine(got.name, got.uncompressedSize, got.compressedSize) + QLatin1Char(' ') +
                        got.methodName);
        }
        QCOMPARE(seen, expected);
    }

private Q_SLOTS:
    void initTestCase() { makeFiles(); }

    // A 7z's entries as 7-Zip lists them: each entry's method (the coders of its folder, in
    // 7-Zip's terms) and packed size, which in a solid folder is the folder's on its first entry
    // and none on the others. Folders and empty files have no data, and are stored.
    void sevenZipAsSevenZipLists_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("files");
        const QString all = QStringLiteral("READ.TXT B.BIN SUB EMPTY.TXT");
        QTest::newRow("solid, a folder and an empty file") << "" << all;
        QTest::newRow("not solid") << "-ms=off" << all;
        QTest::newRow("its header not packed") << "-mhc=off" << all;
        QTest::newRow("no data at all") << ""
                                        << "EMPTY.TXT NONE";
        QTest::newRow("LZMA") << "-m0=lzma" << all;
        QTest::newRow("LZMA, lc4 lp1 pb0") << "-m0=lzma:lc4:lp1:pb0" << all;
        QTest::newRow("LZMA2, a dictionary not a power of two") << "-m0=lzma2:d=3m"
                                                                << "BIG.TXT READ.TXT";
        QTest::newRow("PPMd") << "-m0=ppmd" << all;
        QTest::newRow("BZip2") << "-m0=bzip2" << all;
        QTest::newRow("Deflate") << "-m0=deflate" << all;
        QTest::newRow("Copy") << "-m0=copy" << all;
        QTest::newRow("Delta, then LZMA") << "-m0=delta:4 -m1=lzma" << all;
        QTest::newRow("BCJ, then LZMA") << "-mf=BCJ -m0=lzma" << all;
        QTest::newRow("BCJ2 of four streams, three of them LZMA")
            << "-m0=BCJ2 -m1=LZMA -m2=LZMA -m3=LZMA -mb0:1 -mb0s1:2 -mb0s2:3" << all;
        QTest::newRow("its entries encrypted") << "-psecret" << all;
        // Each branch filter 7-Zip writes, named as it names them (RISC-V's ID is 0B).
        for (const char *filter : {"ARM", "ARMT", "ARM64", "PPC", "IA64", "SPARC", "RISCV"}) {
            QTest::addRow("filter %s, then LZMA2", filter)
                << QStringLiteral("-mf=%1").arg(QLatin1String(filter)) << all;
        }
        QTest::newRow("filter RISCV alone") << "-m0=RISCV" << all;
        QTest::newRow("a folder per file") << "-ms=1f" << all;
        // A symbolic link stored as such holds its target, whose length is its size.
        QTest::newRow("a symbolic link") << "-snl"
                                         << "READ.TXT LINK.TXT";
    }

    void sevenZipAsSevenZipLists()
    {
        QFETCH(QString, options);
        QFETCH(QString, files);
        QFile::remove(m_files + QStringLiteral("/M.7Z"));
        QVERIFY(shell(QStringLiteral("7z a %1 M.7Z %2 >/dev/null").arg(options, files)) != QLatin1String("failed"));
        compareWithSevenZip(QStringLiteral("M.7Z"));
    }

    // Layouts 7-Zip lists but does not write, byte-built: archive properties (which 7-Zip skips),
    // an empty file as a stream of no bytes in a folder of its own, entries without any stream,
    // and a dummy property padding the files' properties.
    void sevenZipLayoutsAsSevenZipLists_data()
    {
        QTest::addColumn<QList<SevenZipFile>>("files");
        QTest::addColumn<int>("properties");
        QTest::addColumn<int>("dummyBytes");
        const SevenZipFile text{"READ.TXT", "hello\n"};
        const SevenZipFile empty{"EMPTY.TXT", {}, true};
        const SevenZipFile folder{"SUB", {}, true, true};
        const SevenZipFile zeroStream{"ZERO.TXT", {}};
        QTest::newRow("archive properties") << QList<SevenZipFile>{text, empty} << 2 << 0;
        QTest::newRow("an empty file as a stream of no bytes")
            << QList<SevenZipFile>{text, zeroStream, folder, empty} << 0 << 0;
        QTest::newRow("no streams at all") << QList<SevenZipFile>{empty, folder} << 0 << 0;
        QTest::newRow("a dummy property") << QList<SevenZipFile>{text, folder} << 0 << 7;
    }

    void sevenZipLayoutsAsSevenZipLists()
    {
        QFETCH(QList<SevenZipFile>, files);
        QFETCH(int, properties);
        QFETCH(int, dummyBytes);
        SevenZipExtras extras;
        for (int i = 0; i < properties; ++i) {
            extras.archiveProperties.append({quint8(0x20 + i), QByteArray("property ") + char('A' + i)});
        }
        extras.dummyBytes = dummyBytes;
        write(QStringLiteral("L.7Z"), sevenZipArchive(files, extras));
        compareWithSevenZip(QStringLiteral("L.7Z"));
    }
};

QTEST_GUILESS_MAIN(TestSevenZip)
#include "tst_sevenzip.moc"
