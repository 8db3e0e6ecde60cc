// A diskette with everything that once lost rows and notes at once: names that are not UTF-8, a
// folder that cannot be read, a symbolic link loop and names whose letter case changes between
// rounds. It is added through the add flow and updated round after round; after every round each
// row logged at the start is still there with its FileID and its note.

#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "platform/nativename.h"
#include "support/failingfolder.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

class TestRepeatedUpdates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oddDiskette_keepsEveryRowAndNoteRoundAfterRound()
    {
        QTemporaryDir dir;
        const auto emptied = qScopeGuard([&dir] { removeNativeContents(dir.path()); });
        const QString floppy = dir.filePath(QStringLiteral("floppy"));
        const QByteArray base = QFile::encodeName(floppy);
        writeNativeFile(base + "/\xff.TXT", "ff");
        writeNativeFile(base + "/\xfe.TXT", "fe, longer");
        writeNativeFile(base + "/D\xe9/IN\xff.TXT", "in");
        writeNativeFile(base + "/SHUT/INSIDE.TXT", "inside");
        writeNativeFile(base + "/README.TXT", "readme");
        writeNativeFile(base + "/GAMES/DOOM.EXE", "doom");
        QCOMPARE(::symlink("L2", QByteArray(base + "/L1").constData()), 0);
        QCOMPARE(::symlink("L1", QByteArray(base + "/L2").constData()), 0);

        const std::unique_ptr<Catalog> catalog = Catalog::create(dir.filePath(QStringLiteral("voldex.mdb")));
        ScriptedDrives drives;
        drives.insert(1, floppy);
        // SHUT cannot be read in the odd rounds: permission bits do not stop root, so the medium
        // fails it as an unreadable folder fails.
        int round = 0;
        drives.drive(1).openMedium = [&] {
            return std::make_unique<FailingFolder>(floppy, round % 2 == 1 ? std::optional(QStringLiteral("SHUT"))
                                                                          : std::nullopt);
        };
        ScriptedMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        // One box per round names the entries skipped: the links always, SHUT when it failed.
        const auto skippedBoxes = [&messages, &round](qsizetype from) {
            qsizetype count = 0;
            for (qsizetype box = from; box < messages.shown().size(); ++box) {
                const QString &text = messages.shown().at(box).text;
                QVERIFY2(text.contains(QLatin1String("A:\\L1")) && text.contains(QLatin1String("A:\\L2")),
                         qPrintable(text));
                QCOMPARE(text.contains(QLatin1String("A:\\SHUT\\")), round % 2 == 1);
                ++count;
            }
            QCOMPARE(count, 1);
        };

        messages.expect(MessageBox::Ok);
        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("odd"), false);
        QVERIFY(added);
        skippedBoxes(0);
        QHash<qint64, QString> notes;
        for (const FileRecord &row : catalog->files(added->ID, FileOrder::Natural)) {
            const QString note = QStringLiteral("note of ") + row.FilePath + row.FileName;
            catalog->setFileDescription(row.FileID, note);
            notes.insert(row.FileID, note);
        }
        QCOMPARE(notes.size(), 6);

        // The case of the names as each round lists them.
        const QList<QList<QByteArray>> cases{{"README.TXT", "GAMES", "DOOM.EXE"}, {"readme.txt", "games", "doom.exe"}};
        for (round = 1; round <= 4; ++round) {
            const QList<QByteArray> &was = cases.at((round - 1) % 2);
            const QList<QByteArray> &now = cases.at(round % 2);
            QCOMPARE(
                std::rename(QByteArray(base + '/' + was[0]).constData(), QByteArray(base + '/' + now[0]).constData()),
                0);
            QCOMPARE(std::rename(QByteArray(base + '/' + was[1] + '/' + was[2]).constData(),
                                 QByteArray(base + '/' + was[1] + '/' + now[2]).constData()),
                     0);
            QCOMPARE(
                std::rename(QByteArray(base + '/' + was[1]).constData(), QByteArray(base + '/' + now[1]).constData()),
                0);

            const qsizetype shownBefore = messages.shown().size();
            messages.expect(MessageBox::Ok);
            QCOMPARE(applyUpdate(context, added->ID, false), UpdateOutcome::Updated);
            skippedBoxes(shownBefore);

            const QList<FileRecord> rows = catalog->files(added->ID, FileOrder::Natural);
            QHash<qint64, QString> kept;
            QStringList names;
            for (const FileRecord &row : rows) {
                kept.insert(row.FileID, row.FileDesc);
                names.append(row.FilePath + row.FileName);
            }
            QCOMPARE(kept, notes);
            names.sort();
            QStringList listed{QStringLiteral("A:\\") + QString::fromLatin1(now[0]),
                               QStringLiteral("A:\\") + QString::fromLatin1(now[1] + '\\' + now[2]),
                               QStringLiteral("A:\\D\\xe9\\IN\\xff.TXT"),
                               QStringLiteral("A:\\SHUT\\INSIDE.TXT"),
                               QStringLiteral("A:\\\\xfe.TXT"),
                               QStringLiteral("A:\\\\xff.TXT")};
            listed.sort();
            QCOMPARE(names, listed);
        }
        QVERIFY(messages.allAnswered());
    }
};

QTEST_GUILESS_MAIN(TestRepeatedUpdates)
#include "tst_repeatedupdates.moc"
