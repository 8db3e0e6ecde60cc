/*
 * Checks the help window, the HTML manual behind it and the about box. The manual is read straight
 * from the compiled-in resources under :/help: small helpers list its pages, load them and turn
 * links into resource paths, and the tests then follow the references and search the text. The
 * window tests share one session fixture for the whole run, unlike tests that build a fresh one
 * each time. The help resource has to be registered before any page is read, which the init slot
 * does.
 */
#include "shell/session.h"
#include "shell/windows/aboutbox.h"
#include "shell/windows/helpwindow.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>

namespace {

// A page that cannot be opened gives an empty string, so a later search in it fails as a normal
// check.
QString pageText(const QString &resource)
{
    QFile file(resource);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The resource a link of a manual page names: the page itself, a qrc: address or a page beside it.
QString resolved(const QString &page, const QString &link)
{
    // A link such as "#top" has no file part and stays on its own page.
    if (link.isEmpty()) {
        return page;
    }
    if (link.startsWith(QLatin1String("qrc:"))) {
        // QFile knows resources by a leading colon, not by the qrc scheme: "qrc:/help/index.html"
        // becomes ":/help/index.html".
        return QLatin1Char(':') + link.mid(4);
    }
    // Anything else counts as a name beside the page. A web address would land here too and fail
    // the test that the target exists.
    return QStringLiteral(":/help/") + link;
}

// Lists the pages directly in the folder, not in subfolders, and puts the prefix back because
// entryList() returns bare names. The paths have the same form as those from resolved(), so the
// two can be compared as strings.
QStringList manualPages()
{
    QStringList pages;
    const QStringList names = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    for (const QString &name : names) {
        pages.append(QStringLiteral(":/help/") + name);
    }
    return pages;
}

} // namespace

class TestHelp final : public QObject
{
    Q_OBJECT

private:
    SessionFixture m_fixture;
    // The references bind to parts of m_fixture, so it must stay declared above them: members are
    // initialised in order of declaration.
    Session &m_session = m_fixture.session;
    StandIns &m_standIns = m_fixture.standIns;

private Q_SLOTS:
    // Registers the resource explicitly, which is needed when it is linked in from a static
    // library. The macro cannot be used inside a namespace, and this class stands outside the
    // unnamed one.
    void initTestCase() { Q_INIT_RESOURCE(help); }

    void showHelp_opensTheContentsAndReusesItsWindow()
    {
        QWidget main;
        ShowHelp(m_session, &main);
        const QList<HelpWindow *> windows = main.findChildren<HelpWindow *>();
        QCOMPARE(windows.size(), 1);
        HelpWindow *help = windows.constFirst();
        QVERIFY(help->isVisible());
        QCOMPARE(help->page(), QUrl(QStringLiteral("qrc:/help/index.html")));
        QCOMPARE(help->windowTitle(), QStringLiteral("Voldex Help"));

        // Leaves the contents page before closing, so that the second ShowHelp() must both bring
        // back the same window and return it to the index.
        help->findChild<QTextBrowser *>(QStringLiteral("txtHelp"))
            ->setSource(QUrl(QStringLiteral("qrc:/help/sounds.html")));
        help->close();
        ShowHelp(m_session, &main);
        QCOMPARE(main.findChildren<HelpWindow *>().size(), 1);
        QVERIFY(help->isVisible());
        QCOMPARE(help->page(), QUrl(QStringLiteral("qrc:/help/index.html")));
        QVERIFY(m_standIns.messages.shown().isEmpty());
    }

    void manual_everyLinkAndPictureResolves()
    {
        const QStringList pages = manualPages();
        // Without this floor, a missing resource would leave nothing to loop over and the test
        // would pass.
        QVERIFY(pages.size() > 10);
        // Group 1 is the file and group 2 the anchor without its "#": "sounds.html#x" gives
        // "sounds.html" and "x", while "#x" gives an empty file. Only values in double quotes are
        // matched.
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#]*)(?:#([^\"]*))?\""));
        QStringList linked;
        for (const QString &page : pages) {
            const QString html = pageText(page);
            for (auto match = reference.globalMatch(html); match.hasNext();) {
                const QRegularExpressionMatch link = match.next();
                const QString file = link.captured(1);
                const QString target = resolved(page, file);
                QVERIFY2(QFile::exists(target), qPrintable(page + QStringLiteral(" -> ") + file));
                const QString anchor = link.captured(2);
                if (!anchor.isEmpty()) {
                    // The anchor must appear literally as a name attribute in the target page; an
                    // id attribute would not be found.
                    QVERIFY2(pageText(target).contains(QStringLiteral("name=\"%1\"").arg(anchor)),
                             qPrintable(page + QStringLiteral(" -> ") + file + u'#' + anchor));
                }
                linked.append(target);
            }
        }
        // Every page can be reached from another one.
        for (const QString &page : pages) {
            // The index is exempt because ShowHelp() opens it directly.
            QVERIFY2(page.endsWith(QLatin1String("index.html")) || linked.contains(page), qPrintable(page));
        }
    }

    void manual_namesEveryCommandAndWindow_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *caption : {"Add...",           "Update...",
                                    "Delete",           "Exit Voldex",
                                    "Get *.ZIP info",   "Search...",
                                    "Display Stats",    "Print...",
                                    "File Manager",     "Select file manager...",
                                    "Assign sounds...", "Compact database",
                                    "Help with Voldex", "About...",
                                    "Add New Disk",     "Update Confirmation",
                                    "Zip Info for",     "Search Results",
                                    "Print List",       "Select Printer",
                                    "Statistics",       "Sound Assignments",
                                    "Set File Manager", "About Voldex...",
                                    "Ctrl+A",           "Ctrl+U",
                                    "Ctrl+D",           "Ctrl+X",
                                    "Ctrl+Z",           "Ctrl+S",
                                    "Ctrl+P",           "Ctrl+F",
                                    "Ctrl+C",           "F1"}) {
            // One row for each text, so a missing one is reported by its caption and the others
            // are still checked.
            QTest::newRow(caption) << QString::fromUtf8(caption);
        }
    }

    void manual_namesEveryCommandAndWindow()
    {
        QFETCH(QString, text);
        QString manual;
        for (const QString &page : manualPages()) {
            // Converting to plain text drops tags, decodes entities and joins wrapped lines, so a
            // caption is found even if the markup splits it. The search is case-sensitive.
            manual += QTextDocumentFragment::fromHtml(pageText(page)).toPlainText();
        }
        QVERIFY(manual.contains(text));
    }

    void showAbout_showsNameVersionAndLogoUntilOk()
    {
        QString caption;
        QString title;
        QImage logo;
        QStringList clipped;
        // ShowAbout() blocks while the dialog is open, so the second function inspects it
        // meanwhile. It only copies values out; they are compared later, since a failing check
        // inside the lambda would leave just the lambda.
        QVERIFY(whileModal<AboutBox>([this] { ShowAbout(m_session, nullptr); },
                                     [&](AboutBox &modal) {
                                         caption = modal.windowTitle();
                                         clipped = clippedTexts(modal);
                                         title = modal.findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
                                         logo =
                                             modal.findChild<QLabel *>(QStringLiteral("imgLogo"))->pixmap().toImage();
                                         // Comes last, as the click ends the dialog and with it
                                         // the chance to read from it.
                                         QTest::mouseClick(modal.findChild<QPushButton *>(QStringLiteral("btnOK")),
                                                           Qt::LeftButton);
                                     }));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(caption, QStringLiteral("About Voldex..."));
        QCOMPARE(title, QStringLiteral("Voldex v2.0"));
        QCOMPARE(clipped, QStringList());
        // The picture was drawn: a blank one would be transparent everywhere.
        QCOMPARE(logo.size(), QSize(181, 44));
        // Samples the centre pixel, at (90, 22), which must be fully opaque.
        QCOMPARE(logo.pixelColor(logo.width() / 2, logo.height() / 2).alpha(), 255);
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
