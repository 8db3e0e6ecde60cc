/*
 * Drives the print command as a user would: it opens the list-choice dialog, answers it, and looks
 * at what reached the printer. Before each test a fresh session is filled with two disks whose
 * order by name differs from their order by free space. Most checks read the steps of a recording
 * printer that stands in for the real one. Two tests go through the Qt printer instead and look at
 * the PDF file it writes. The dialogs are modal, so their answers are given from a callback that
 * runs while the command is still waiting.
 */
#include "catalog/catalog.h"
#include "listings/windows/listsel.h"
#include "listings/windows/printlistings.h"
#include "platform/qt/qtprinttarget.h"
#include "shell/session.h"
#include "support/catalogfixtures.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The buttons share one object name and are told apart by position: 0 is the diskette catalog, 1
// the current disk's files, 2 the current ZIP's files. Callers rely on that order.
QList<QRadioButton *> options(QWidget *dialog)
{
    return dialog->findChildren<QRadioButton *>(QStringLiteral("optLists"));
}

// What the list-choice dialog showed when it opened.
struct Seen
{
    bool opened = false;
    bool zipEnabled = false;
    // Starts as true, the opposite of what the tests expect, so a dialog that never opened cannot
    // pass for one with Accept disabled.
    bool acceptEnabled = true;
};

// Runs the print command and answers the list-choice dialog as soon as it opens: picks the option
// (or none) and presses Accept, or Cancel when no option is given.
Seen printAnswering(Session &session, std::optional<int> option)
{
    Seen seen;
    // The callback writes into seen by reference, which holds because whileModal returns only
    // after the command has ended.
    seen.opened = whileModal<ListSel>([&session] { PrintListings(session, nullptr); },
                                      [&seen, option](ListSel &dialog) {
                                          // Both states are read before the first click, so they
                                          // describe the dialog as it opened.
                                          seen.zipEnabled = options(&dialog).at(2)->isEnabled();
                                          auto *accept = child<QPushButton>(&dialog, "cmdAccept");
                                          seen.acceptEnabled = accept->isEnabled();
                                          // Tests whether an option was given, not its number:
                                          // option 0 is a choice and does not cancel.
                                          if (option) {
                                              options(&dialog).at(*option)->click();
                                              accept->click();
                                          } else {
                                              child<QPushButton>(&dialog, "cmdCancel")->click();
                                          }
                                      });
    return seen;
}

// The printed texts that stand at x in the rows (below the headings), in order.
QStringList column(const QStringList &steps, int x)
{
    QStringList texts;
    // The comma closes the number, so 500 does not match a text at 5000.
    const QString prefix = QStringLiteral("text %1,").arg(x);
    for (const QString &step : steps) {
        // Takes y out of the step: "text 500,1150 A:\X" has "500,1150" as its second word, and
        // 1150 follows the comma. Headings at 250 fall below the limit.
        if (step.startsWith(prefix) &&
            step.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 1).toInt() >= 800) {
            // Takes all from the third word to the end, so a text with blanks such as "A tight"
            // stays whole.
            texts.append(step.section(QLatin1Char(' '), 2));
        }
    }
    return texts;
}

// Prints into a PDF file through the real printer realisation.
class PdfTarget final : public PrintTarget
{
public:
    explicit PdfTarget(QString file)
        : m_file(std::move(file))
    {}

    // Shows no dialog, so a test that uses this target has just the list choice to answer.
    std::unique_ptr<PrintPage> selectPrinter() override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_file);
        // The page takes over the printer and keeps it until the page itself is destroyed.
        return std::make_unique<QtPrintPage>(std::move(printer));
    }

private:
    QString m_file;
};

} // namespace

class TestPrintListings final : public QObject
{
    Q_OBJECT

private:
    // Outlives the fixture, whose services may refer to it: it is declared first and so destroyed
    // last, and cleanup() keeps the same order.
    std::unique_ptr<PdfTarget> m_pdf;
    std::unique_ptr<SessionFixture> m_fixture;
    // Points into m_fixture and must be set again whenever the fixture is replaced.
    Session *m_session = nullptr;

    // The recorder belongs to the current fixture, so a reference to it ends with the next
    // startSession().
    RecordingPrintTarget &printer() { return m_fixture->standIns.printer; }

    // "b roomy" (first by free space) holds an archive with two logged entries and two text
    // files; "A tight" holds one file. The file grid shows b's files by size with the archive
    // current. servicesFrom, when given, replaces a stand-in.
    void startSession(const SessionFixture::ServicesFrom &servicesFrom = {})
    {
        // On a second call within a test, the new fixture is built before the old one is
        // destroyed.
        m_fixture = std::make_unique<SessionFixture>(servicesFrom, SessionFixture::Prepare());
        m_session = &m_fixture->session;
        Catalog &catalog = m_fixture->catalog();
        // By name "A tight" comes first, by free space "b roomy" with 900 against 5, so a printed
        // order shows which of the two was used.
        const qint64 tight = catalog.addDisk({0, QStringLiteral("A tight"), {}, {}, 5, {}});
        const qint64 roomy = catalog.addDisk({0, QStringLiteral("b roomy"), {}, {}, 900, {}});
        catalog.addFile({0, tight, QStringLiteral("T.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        const qint64 archive =
            catalog.addFile({0, roomy, QStringLiteral("ZZ.ZIP"), QStringLiteral("A:\\"), 30, {}, true, true, {}});
        catalog.addFile({0, roomy, QStringLiteral("AA.TXT"), QStringLiteral("A:\\"), 10, {}, true, false, {}});
        catalog.addFile({0, roomy, QStringLiteral("MM.TXT"), QStringLiteral("A:\\D\\"), 20, {}, true, false, {}});
        for (const char *entry : {"IN2", "IN1"}) {
            addZipEntry(catalog, {0, archive, QLatin1String(entry), {}, {}, 1, 1, {}, {}});
        }
        m_session->openViews();
        // Both orders are set before the refresh. After it "b roomy" is the current disk and its
        // files run by size, 10, 20, 30, which puts ZZ.ZIP at row 2, counted from 0.
        m_session->DiskData.setOrder(DiskOrder::SpaceAvailableDescending);
        m_session->FileSortColumn = 4;
        m_session->DiskData.refresh();
        // A failed check returns from this helper alone; a test that called it runs on, already
        // marked as failed.
        QVERIFY(m_session->FileData.setCurrentRow(2));
        QCOMPARE(m_session->FileData.current().FileName, QStringLiteral("ZZ.ZIP"));
    }

private Q_SLOTS:
    // QTest calls this before each test function and each of its data rows, so no test sees the
    // changes of another.
    void init() { startSession(); }

    void cleanup()
    {
        // Cleared first, since it would dangle once the fixture is gone.
        m_session = nullptr;
        m_fixture.reset();
        m_pdf.reset();
    }

    void listSel_acceptWaitsForAChoice_data()
    {
        QTest::addColumn<bool>("zipChoosable");
        QTest::newRow("current file not a logged archive") << false;
        QTest::newRow("current file a logged archive") << true;
    }

    void listSel_acceptWaitsForAChoice()
    {
        QFETCH(bool, zipChoosable);
        ListSel dialog(zipChoosable);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print List"));
        const QList<QRadioButton *> items = options(&dialog);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(2)->isEnabled(), zipChoosable);
        auto *accept = dialog.findChild<QPushButton *>(QStringLiteral("cmdAccept"));
        for (QRadioButton *item : items) {
            QVERIFY(!item->isChecked());
        }
        QVERIFY(!accept->isEnabled());
        // Option 1 is enabled in both data rows, so the same click works whether or not the
        // archive can be chosen.
        items.at(1)->click();
        QVERIFY(accept->isEnabled());
        accept->click();
        // result() returns an int and QCOMPARE wants both sides of one type, hence the conversion.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), Listing::CurrentDiskFiles);
    }

    // A screen reader's toggle action chooses an option as a click does; the option with the focus
    // is drawn with a focus frame from the start, not only after Tab.
    void listSel_optionsByTheirActionAndTheirFocusFrame()
    {
        ListSel dialog(true);
        dialog.show();
        // A widget has the focus only while its window is active, so the checks below must wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QList<QRadioButton *> items = options(&dialog);
        QVERIFY(items.at(0)->hasFocus());
        const QImage focused = items.at(0)->grab().toImage();
        // Moves the focus for a reason other than Tab. If no frame had been drawn before, the two
        // pictures of option 0 would be equal.
        items.at(1)->setFocus(Qt::OtherFocusReason);
        QVERIFY(items.at(0)->grab().toImage() != focused);

        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(items.at(2))->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // Chooses without a mouse event, so Accept and chosen() must follow the button's state and
        // not a press on it.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(items.at(2)->isChecked());
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("cmdAccept"))->isEnabled());
        QCOMPARE(dialog.chosen(), Listing::CurrentZipFiles);
    }

    void printsTheChosenListing_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        // By disk name, whatever order the disk grid shows.
        QTest::newRow("diskette catalog") << 0 << "Disk Name" << QStringList{"A tight", "b roomy"};
        // The file grid's order, by size here.
        QTest::newRow("current disk's files")
            << 1 << "Files on \"b roomy\"" << QStringList{"A:\\AA.TXT", "A:\\D\\MM.TXT", "A:\\ZZ.ZIP"};
        // The entries as they were logged.
        QTest::newRow("current ZIP's files") << 2 << "\"ZZ.ZIP\"" << QStringList{"IN2", "IN1"};
    }

    void printsTheChosenListing()
    {
        QFETCH(int, option);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        const Seen seen = printAnswering(*m_session, option);

        QVERIFY(seen.opened);
        // ZZ.ZIP is current and logged as an archive, so the third option is open.
        QVERIFY(seen.zipEnabled);
        QVERIFY(!seen.acceptEnabled);
        QCOMPARE(printer().asked, 1);
        const QStringList &steps = printer().steps;
        QVERIFY(steps.contains(QStringLiteral("text 500,250 ") + heading));
        QCOMPARE(column(steps, 500), rows);
        QCOMPARE(steps.constLast(), QStringLiteral("end"));
        // No busy cursor may stay behind once the command has returned.
        QVERIFY(!QApplication::overrideCursor());
        // The file grid still shows the same current file.
        QCOMPARE(m_session->FileData.currentRow(), 2);
    }

    void cancelling_printsNothing_data()
    {
        QTest::addColumn<bool>("inListSel");
        QTest::newRow("cancel in the list choice") << true;
        QTest::newRow("cancel in the printer dialog") << false;
    }

    void cancelling_printsNothing()
    {
        QFETCH(bool, inListSel);
        // A plain file is current: the archive listing cannot be chosen.
        QVERIFY(m_session->FileData.setCurrentRow(0));
        // Set in both cases. Only the second gets as far as the printer, and the count of requests
        // below tells which dialog ended the command.
        printer().cancel = true;
        const Seen seen = printAnswering(*m_session, inListSel ? std::nullopt : std::optional<int>(1));
        QVERIFY(seen.opened);
        QVERIFY(!seen.zipEnabled);
        QCOMPARE(printer().asked, inListSel ? 0 : 1);
        QVERIFY(printer().steps.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void emptyCatalog_doesNothing()
    {
        // Has a catalog without disks, unlike the session from init(). Should a dialog open all
        // the same, it is cancelled and the test fails without hanging.
        SessionFixture fixture;
        fixture.session.openViews();
        QVERIFY(!printAnswering(fixture.session, std::nullopt).opened);
        QCOMPARE(fixture.standIns.printer.asked, 0);
    }

    void printerDialog_withoutAPrinterPrintsIntoAPdfFile()
    {
        // With a printer installed the dialog would not fall back to a PDF file, which is what is
        // tested here.
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
            QSKIP("this machine has a printer");
        }
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        // The file is expected in the home folder, so HOME points to a temporary one until the
        // dialogs are done.
        qputenv("HOME", QFile::encodeName(home.path()));
        QtPrintTarget target;
        // Rejecting comes first and must give no page; accepting then gives one that prints.
        for (const bool accept : {false, true}) {
            QString title;
            std::unique_ptr<PrintPage> page;
            QVERIFY(whileModal<QDialog>([&] { page = target.selectPrinter(); },
                                        [&title, accept](QDialog &dialog) {
                                            title = dialog.windowTitle();
                                            accept ? dialog.accept() : dialog.reject();
                                        }));
            QCOMPARE(title, QStringLiteral("Select Printer"));
            QCOMPARE(bool(page), accept);
            if (page) {
                page->text({500, 800}, QStringLiteral("printed"));
                page->end();
            }
        }
        qputenv("HOME", savedHome);
        QFile pdf(home.filePath(QStringLiteral("voldex.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    void pdfPrinter_printsTheRows()
    {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("listing.pdf"));
        m_pdf = std::make_unique<PdfTarget>(pdf);
        // Replaces the session from init() with one that prints through m_pdf, which must
        // therefore exist first.
        startSession([this](SessionFixture &fixture) { return replacing(fixture.standIns.services, *m_pdf); });
        Catalog &catalog = *m_session->catalog();
        const qint64 disk = m_session->DiskData.current().ID;
        // The sizes from 1000 up put these files after the three logged by startSession(), and the
        // padded names F00 to F39 run in the same order.
        for (int n = 0; n < 40; ++n) {
            catalog.addFile({0,
                             disk,
                             QStringLiteral("F%1.TXT").arg(n, 2, 10, QLatin1Char('0')),
                             QStringLiteral("A:\\"),
                             1000 + n,
                             QDateTime(QDate(1994, 3, 5), QTime(14, 7, 9)),
                             true,
                             false,
                             {}});
        }
        // The files went straight into the catalog, so the grid has to read its rows again before
        // they can be listed.
        m_session->RequeryFiles();
        QVERIFY(printAnswering(*m_session, 1).opened);

        QProcess pdftotext;
        // The layout option keeps a row's name, size and date on one line, which the patterns
        // below need; the dash sends the text to standard output.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(), "pdftotext (poppler-utils) is needed");
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // 43 rows: 38 on the first page, 5 on the second, each page under its heading.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // pdftotext ends each page with a form feed, the last one too, so the empty piece after it
        // has been skipped.
        QCOMPARE(pages.size(), 2);
        for (const QString &page : pages) {
            QVERIFY2(page.contains(QStringLiteral("Files on \"b roomy\"")), qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("Date & Time")));
        }
        // The four backslashes stand for a single one in the text: the string literal halves them
        // and the pattern halves them again.
        QVERIFY(pages.at(0).contains(QRegularExpression(QStringLiteral("A:\\\\AA.TXT\\s+10\\s"))));
        QVERIFY(
            pages.at(0).contains(QRegularExpression(QStringLiteral("A:\\\\F00.TXT\\s+1,000\\s+05-Mar-94 14:07:09"))));
        // The first page holds the three older files and F00 to F34, the second F35 to F39.
        QVERIFY(pages.at(1).contains(QStringLiteral("A:\\F39.TXT")));
        QVERIFY(!pages.at(1).contains(QStringLiteral("A:\\F33.TXT")));
    }
};

// The dialogs are widgets and need a full QApplication.
QTEST_MAIN(TestPrintListings)
#include "tst_printlistings.moc"
