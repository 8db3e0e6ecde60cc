/*
 * Checks how the diskette's drive is found, how the diskette's format is told and how the user
 * hears that there is none, with scripted drives and a scripted message box in place of hardware
 * and windows. A data row scripts what the drives answer, the test makes one call, and the result
 * is compared together with the recorded calls and boxes. Those records matter as much as the
 * results: they show which drive was asked, in what order, and what was shown.
 */
#include "catalog/catalog.h"
#include "logging/loggingcontext.h"
#include "media/driveprobe.h"
#include "platform/eventsounds.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"

#include <QTemporaryDir>
#include <QTest>

class TestDriveProbe final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two statuses go to the free-space call of drives 1 and 2. Only -1 sends the probe on to
    // the next drive; the rows with -2 and 7 show that another failing status still ends the
    // search at that drive.
    void probeDrive_data()
    {
        QTest::addColumn<int>("statusA");
        QTest::addColumn<int>("statusB");
        QTest::addColumn<int>("drive"); // 0: none answers
        QTest::addColumn<QStringList>("calls");
        const QStringList onlyA{"free 1"};
        const QStringList both{"free 1", "free 2"};
        QTest::newRow("A answers, B not asked") << 0 << 0 << 1 << onlyA;
        QTest::newRow("only B answers") << -1 << 0 << 2 << both;
        QTest::newRow("none answers") << -1 << -1 << 0 << both;
        QTest::newRow("A with invalid parameter counts as found") << -2 << 0 << 1 << onlyA;
        QTest::newRow("B with an unknown status counts as found") << -1 << 7 << 2 << both;
    }

    void probeDrive()
    {
        QFETCH(int, statusA);
        QFETCH(int, statusB);
        QFETCH(int, drive);
        ScriptedDrives drives;
        // The amounts differ, 100 and 200, so the free space also tells which drive the answer
        // came from. The type fields play no part, as the expected calls hold no "type" entry.
        drives.drive(1) = {statusA, 100, 0, 4, {}};
        drives.drive(2) = {statusB, 200, 0, 4, {}};
        const std::optional<ProbedDrive> probed = ProbeDrive(drives);
        QTEST(drives.calls, "calls");
        QCOMPARE(probed.has_value(), drive != 0);
        if (probed) {
            QCOMPARE(probed->drive, drive);
            // The free space is what the successful call gave, or nothing it did not set.
            QCOMPARE(probed->freeKB, drives.drive(drive).freeStatus == 0 ? drive * 100 : 0);
        }
    }

    void identifyDiskFormat_data()
    {
        QTest::addColumn<int>("typeStatus");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("freeStatus");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<int>("freeKB");
        QTest::addColumn<QString>("message"); // empty: it returns a format
        QTest::newRow("type 1") << 0 << 1 << 0 << "5¼"
                                << "360 KB" << 321 << "";
        QTest::newRow("type 2") << 0 << 2 << 0 << "5¼"
                                << "1.2 MB" << 321 << "";
        QTest::newRow("type 3") << 0 << 3 << 0 << "3½"
                                << "720 KB" << 321 << "";
        QTest::newRow("type 4") << 0 << 4 << 0 << "3½"
                                << "1.44 MB" << 321 << "";
        QTest::newRow("type 6 is the 2.88 MB drive") << 0 << 6 << 0 << "3½"
                                                     << "2.88 MB" << 321 << "";
        QTest::newRow("type 5 is none") << 0 << 5 << 0 << ""
                                        << "" << 321 << "";
        QTest::newRow("type 0 is none") << 0 << 0 << 0 << ""
                                        << "" << 321 << "";
        // A type status of -1 is no error: the format comes back with empty texts, and the
        // scripted type 4 must not show through. The free space is still told.
        QTest::newRow("type not told") << -1 << 4 << 0 << ""
                                       << "" << 321 << "";
        QTest::newRow("diskette gone since the probe") << 0 << 4 << -1 << "3½"
                                                       << "1.44 MB" << 0 << "";
        QTest::newRow("invalid type parameter") << -3 << 4 << 0 << ""
                                                << "" << 0 << "Invalid Parameter";
        QTest::newRow("invalid free-space parameter") << 0 << 4 << -2 << ""
                                                      << "" << 0 << "Invalid parameter";
        // The two messages differ in the case of one letter, "Parameter" for the type and
        // "parameter" for the free space, so the text alone proves which failure was reported.
        QTest::newRow("both invalid: the type's message") << -3 << 4 << -2 << ""
                                                          << "" << 0 << "Invalid Parameter";
    }

    void identifyDiskFormat()
    {
        QFETCH(int, typeStatus);
        QFETCH(int, type);
        QFETCH(int, freeStatus);
        QFETCH(QString, message);
        ScriptedDrives drives;
        // The cast is needed because braces do not allow an int variable to be narrowed to qint16.
        drives.drive(2) = {freeStatus, 321, typeStatus, qint16(type), {}};
        ScriptedMessageBox messages;
        if (!message.isEmpty()) {
            messages.expect(MessageBox::Ok);
        }
        const std::optional<DiskFormat> format = IdentifyDiskFormat(drives, messages, 2);
        // Both functions are asked before either answer counts.
        QCOMPARE(drives.calls, QStringList({"type 2", "free 2"}));
        QCOMPARE(format.has_value(), message.isEmpty());
        if (format) {
            QTEST(format->Format, "format");
            QTEST(format->Capacity, "capacity");
            QTEST(int(format->freeKB), "freeKB");
            QVERIFY(messages.shown().isEmpty());
        } else {
            QCOMPARE(messages.shown(), (QList<ScriptedMessageBox::Shown>{
                                           {message, int(MessageBox::Exclamation), QStringLiteral("Error!")}}));
        }
    }

    void reportNoDiskette_playsItsSoundThenTells()
    {
        // The folder is declared before the catalog that lives in it, so the catalog is destroyed
        // first and its file is still in place until then.
        QTemporaryDir dir;
        const std::unique_ptr<Catalog> catalog = Catalog::create(dir.filePath(QStringLiteral("c.mdb")));
        ScriptedDrives drives;
        ScriptedMessageBox messages;
        QStringList happened;
        // The order is proved by counting the boxes at the moment the sound is played: 0 if the
        // sound comes first, 1 if it came after the box. The lambda holds references, so messages
        // and happened must outlive the context.
        LoggingContext context{*catalog, drives, messages, [&](SoundEvent event) {
                                   happened.append(soundEventKey(event) + QStringLiteral(" with ") +
                                                   QString::number(messages.shown().size()) +
                                                   QStringLiteral(" boxes shown"));
                               }};
        messages.expect(MessageBox::Ok);
        ReportNoDiskette(context);
        QCOMPARE(happened, QStringList{"NoDiskette with 0 boxes shown"});
        QCOMPARE(messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{QStringLiteral("No diskette in drives!"),
                                                    int(MessageBox::Exclamation), QStringLiteral("Error!")}}));
    }
};

// Runs with a core application only, so no display is needed; the message box is scripted.
QTEST_GUILESS_MAIN(TestDriveProbe)
#include "tst_driveprobe.moc"
