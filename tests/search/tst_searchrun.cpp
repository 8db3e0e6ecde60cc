/*
 * Runs searches against a small catalog and compares everything a caller can notice: the outcome,
 * the hits, the message box and the sounds. Before each data row init() fills the catalog with one
 * disk, a described file and an archive holding one entry; outcomes() then calls runSearch() with
 * a scripted message box and a callback that collects sound keys. The row for a failing engine
 * first drops a table the search needs.
 */
#include "catalog/catalog.h"
#include "platform/eventsounds.h"
#include "search/searchrun.h"
#include "support/catalogfixtures.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QTemporaryDir>
#include <QTest>

// The search command's routine without a window: what it returns, what it says and plays.
class TestSearchRun final : public QObject
{
    Q_OBJECT

private:
    // Declared before the catalog, so it is destroyed after it and the folder goes away only once
    // the catalog is closed.
    QTemporaryDir m_dir;
    std::unique_ptr<Catalog> m_catalog;
    qint64 m_disk = 0;
    qint64 m_archive = 0;

private Q_SLOTS:
    void init()
    {
        m_catalog = Catalog::create(m_dir.filePath(testCaseName() + QStringLiteral(".mdb")));
        m_disk = m_catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        // This file can be found both ways: "readme*" matches its name and "read" its description.
        // The archive below has no description, so a search by note gives one hit.
        m_catalog->addFile({0,
                            m_disk,
                            QStringLiteral("README.TXT"),
                            QStringLiteral("A:\\"),
                            1,
                            {},
                            true,
                            false,
                            QStringLiteral("the read me")});
        m_archive = m_catalog->addFile(
            {0, m_disk, QStringLiteral("DOOM.ZIP"), QStringLiteral("A:\\"), 1, {}, true, true, QString()});
        ZipEntryRecord entry;
        // The entry belongs to its archive through this id, which is why the archive has to be
        // added first.
        entry.FileID = m_archive;
        entry.ItemFileName = QStringLiteral("readme.doc");
        addZipEntry(*m_catalog, entry);
    }

    void cleanup() { m_catalog.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("dropEntries");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("a name: the file, then the entry")
            << "readme*" << true << false << int(SearchOutcome::Found)
            << QStringList{"README.TXT on Games", "readme.doc in DOOM.ZIP"} << "" << QStringList();
        QTest::newRow("a note") << "read" << false << false << int(SearchOutcome::Found)
                                << QStringList{"README.TXT on Games"} << "" << QStringList();
        QTest::newRow("no text") << "" << true << false << int(SearchOutcome::NoText) << QStringList()
                                 << "Please specify something to search for!" << QStringList();
        QTest::newRow("no hit") << "nothing*" << true << false << int(SearchOutcome::NotFound) << QStringList()
                                << "Cannot find what you are looking for!" << QStringList{"NotFound"};
        // README.TXT would still match by name, yet no hits may come back once the search fails.
        // The expected text is only the table's name, which the engine's error mentions.
        QTest::newRow("the engine fails")
            << "readme*" << true << true << int(SearchOutcome::Failed) << QStringList() << "ZipInfo" << QStringList();
    }

    void outcomes()
    {
        QFETCH(QString, text);
        QFETCH(bool, byName);
        QFETCH(bool, dropEntries);
        QFETCH(QString, message);
        if (dropEntries) {
            // The query lives in this block alone, so it is gone before the search starts.
            QSqlQuery drop(m_catalog->database());
            QVERIFY(drop.exec(QStringLiteral("DROP TABLE ZipInfo")));
        }
        ScriptedMessageBox messages;
        // A box is scripted only where the row names a message; for the other rows the list of
        // shown boxes must stay empty.
        if (!message.isEmpty()) {
            messages.expect(MessageBox::Ok);
        }
        QStringList sounds;
        const SearchRun run = runSearch(*m_catalog, {text, byName ? SearchField::Name : SearchField::Description},
                                        messages, [&sounds](SoundEvent event) { sounds.append(soundEventKey(event)); });
        QTEST(int(run.outcome), "outcome");
        QStringList hits;
        QVERIFY(!run.rest);
        for (qsizetype i = 0; i < run.hits.size(); ++i) {
            const SearchHit hit = run.hits.at(i);
            hits.append(hit.name + (hit.kind == SearchHit::File ? QStringLiteral(" on ") : QStringLiteral(" in ")) +
                        hit.container);
            // An entry's hit also carries the disk, the one its archive lies on.
            QCOMPARE(hit.diskId, m_disk);
        }
        QTEST(hits, "hits");
        QTEST(sounds, "sounds");
        if (message.isEmpty()) {
            QVERIFY(messages.shown().isEmpty());
        } else {
            QCOMPARE(messages.shown().size(), 1);
            // Compares by part, since the wording around the engine's error is not this test's
            // concern; on failure the whole text is printed.
            QVERIFY2(messages.shown().constFirst().text.contains(message),
                     qPrintable(messages.shown().constFirst().text));
        }
    }
};

// Creates an application object without a GUI, which Qt's SQL drivers need.
QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
