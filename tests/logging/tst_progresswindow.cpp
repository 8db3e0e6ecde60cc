#include "catalog/catalog.h"
#include "logging/windows/adddisk.h"
#include "logging/windows/confirmlists.h"
#include "logging/windows/progresswindow.h"
#include "support/catalogfixtures.h"
#include "support/sessionfixture.h"
#include "support/slowfolder.h"
#include "support/windowtests.h"
#include "support/zipfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Calls shown with each progress window as it is shown.
class ShownFilter final : public QObject
{
public:
    explicit ShownFilter(std::function<void(ProgressWindow &)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShownFilter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<ProgressWindow *>(watched)) {
                m_shown(*window);
            }
        }
        return false;
    }

private:
    std::function<void(ProgressWindow &)> m_shown;
};

} // namespace

// The progress window of the add command over a diskette that takes its time: the stand-in clock
// moves on 100 ms at every listing, so the window's delay is reached at a known folder.
class TestProgressWindow final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<QWidget> m_main;
    QString m_floppy;
    // At each listing: whether the progress window was up ("-" no, "+" yes).
    QString m_seen;
    QStringList m_shownCounts;
    std::function<void(ProgressWindow &)> m_whenShown;

    // A diskette of this many folders of one file each, and one file in the root.
    void makeFloppy(int folders)
    {
        writeMediumFile(m_floppy + QStringLiteral("/README.TXT"), "readme");
        for (int folder = 1; folder <= folders; ++folder) {
            writeMediumFile(m_floppy + QStringLiteral("/D%1/F.TXT").arg(folder), "f");
        }
    }
    // How long a listing takes on the stand-in clock.
    int m_listingMs = 100;

    void beforeListing()
    {
        FixedClock &clock = m_fixture->standIns.clock;
        clock.time = clock.time.addMSecs(m_listingMs);
        auto *window = m_main->findChild<ProgressWindow *>();
        const bool up = window && window->isVisible();
        m_seen += up ? QLatin1Char('+') : QLatin1Char('-');
        if (up) {
            m_shownCounts.append(window->windowTitle() + QStringLiteral(": ") +
                                 child<QLabel>(window, "lblCounts")->text() + QStringLiteral(", ") +
                                 child<QLabel>(window, "lblReading")->text());
            if (m_whenShown) {
                m_whenShown(*window);
            }
        }
    }
    // Runs the add command and names the disk; act, when given, works on the dialog after the
    // add ended, a dialog it leaves open is cancelled.
    void add(const std::function<void(AddDisk &)> &act)
    {
        QVERIFY(whileModal<AddDisk>([this] { AddNewDisk(m_fixture->session, m_main.get()); },
                                    [&act](AddDisk &dialog) {
                                        QTest::keyClicks(child<QLineEdit>(&dialog, "NewName"), QStringLiteral("slow"));
                                        QTest::keyClick(child<QLineEdit>(&dialog, "NewName"), Qt::Key_Return);
                                        if (act) {
                                            act(dialog);
                                        }
                                    }));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<SessionFixture>();
        m_fixture->session.openViews();
        m_floppy = m_fixture->home.filePath(testCaseName() + QStringLiteral("-floppy"));
        m_fixture->standIns.drives.insert(1, m_floppy);
        m_fixture->standIns.drives.drive(1).openMedium = [this] {
            return std::make_unique<SlowFolder>(m_floppy, [this](const QString &) { beforeListing(); });
        };
        m_main = std::make_unique<QWidget>();
        m_seen.clear();
        m_shownCounts.clear();
        m_whenShown = nullptr;
        m_listingMs = 100;
    }

    void cleanup()
    {
        QVERIFY(m_fixture->standIns.messages.allAnswered());
        m_main.reset();
        m_fixture.reset();
    }

    void slowAdd_showsProgress_cancelUndoesIt_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape") << true;
    }

    void slowAdd_showsProgress_cancelUndoesIt()
    {
        QFETCH(bool, escape);
        makeFloppy(8);
        m_fixture->addDisk(QStringLiteral("there before"));
        const QStringList before = dumpRows(m_fixture->catalog());
        m_whenShown = [escape](ProgressWindow &window) {
            if (escape) {
                QTest::keyClick(&window, Qt::Key_Escape);
            } else {
                QTest::mouseClick(child<QPushButton>(&window, "btnCancel"), Qt::LeftButton);
            }
        };
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add([](AddDisk &dialog) {
            // As after a failure: the dialog stays, with the name given, and the window is gone.
            QVERIFY(dialog.isVisible());
            QCOMPARE(child<QLineEdit>(&dialog, "NewName")->text(), QStringLiteral("slow"));
            QVERIFY(!dialog.findChild<ProgressWindow *>());
        });
        // The root's listing and four folders take the half second; the window is up for the
        // fifth folder, which the cancel stops before its report.
        QCOMPARE(m_seen, QStringLiteral("-----+"));
        QCOMPARE(m_shownCounts,
                 QStringList{QStringLiteral("Adding the disk: 4 folders, 3 files read, Reading A:\\D5\\")});
        QCOMPARE(dumpRows(m_fixture->catalog()), before);
        QCOMPARE(m_fixture->standIns.messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{QStringLiteral("Cancelled: nothing was changed."),
                                                    MessageBox::Information, QStringLiteral("Voldex")}}));
    }

    void slowUpdate_cancelUndoesIt()
    {
        makeFloppy(8);
        add({});
        const qint64 disk = m_fixture->session.DiskData.current().ID;
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/D3/F.TXT")));
        writeMediumFile(m_floppy + QStringLiteral("/NEW.TXT"), "new");
        const QStringList before = dumpRows(m_fixture->catalog());
        m_seen.clear();
        // The update lists only the diskette's root again, to see it is still there: a slow one
        // here, so that the update's window is up as it writes the first folder the lists' reading
        // kept. The lists' reading shows its own window, left to run; the update's is cancelled
        // as it appears.
        m_listingMs = 1000;
        ShownFilter cancelUpdate([this](ProgressWindow &window) {
            if (window.windowTitle() == QLatin1String("Updating the disk")) {
                m_shownCounts.append(window.windowTitle() + QStringLiteral(": ") +
                                     child<QLabel>(&window, "lblCounts")->text() + QStringLiteral(", ") +
                                     child<QLabel>(&window, "lblReading")->text());
                QTest::keyClick(&window, Qt::Key_Escape);
            }
        });
        ScriptedMessageBox &messages = m_fixture->standIns.messages;
        messages.expect(MessageBox::Ok); // the diskette is in
        messages.expect(MessageBox::Ok); // the cancel
        QVERIFY(whileModal<ConfirmLists>(
            [this] { UpdateCurrentDisk(m_fixture->session, m_main.get()); },
            [](ConfirmLists &window) { QTest::mouseClick(child<QPushButton>(&window, "btnAccept"), Qt::LeftButton); }));
        QCOMPARE(m_shownCounts.constLast(),
                 QStringLiteral("Updating the disk: 1 folder, 0 files read, Reading A:\\D8\\"));
        QCOMPARE(dumpRows(m_fixture->catalog()), before);
        QCOMPARE(messages.shown().constLast().text, QStringLiteral("Cancelled: nothing was changed."));
        QCOMPARE(m_fixture->session.DiskData.current().ID, disk);
    }

    void fastAdd_showsNoProgressWindow()
    {
        makeFloppy(3);
        add({});
        QCOMPARE(m_seen, QStringLiteral("----"));
        QVERIFY(!m_main->findChild<AddDisk *>()); // the add went through and ended the dialog
        QCOMPARE(m_fixture->catalog().disks(DiskOrder::DiskName).size(), 1);
        QVERIFY(m_fixture->standIns.messages.shown().isEmpty());
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
