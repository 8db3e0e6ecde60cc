// How the main window and its dialogs meet a dark desktop palette, a screen reader and the keyboard.

#include "platform/folderbrowser.h"
#include "platform/privateprofile.h"
#include "shell/windows/helpwindow.h"
#include "shell/windows/main.h"
#include "shell/windows/setsnd.h"
#include "shell/windows/toolbutton.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Weighs the three linearised channels into one relative luminance from 0 (black) to 1 (white).
// The weights add up to 1, and green counts most. The alpha byte is ignored.
double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Values up to 10 take the straight branch (10 / 255 = 0.0392) and from 11 on the power
        // curve. A grey of 53 comes out near 0.036 and one of 240 near 0.87.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

// The contrast ratio of two colours as WCAG reckons it: 1 for the same colour, 21 for black on white.
double contrast(QRgb a, QRgb b)
{
    // Sorting the two first makes the order of the arguments irrelevant and keeps the ratio at 1
    // or more. For the dark palette's text on its window colour it is about 0.92 / 0.086, or 10.8.
    const double light = std::max(luminance(a), luminance(b));
    const double dark = std::min(luminance(a), luminance(b));
    return (light + 0.05) / (dark + 0.05);
}

// Of the pixels of a part of the window as drawn: the commonest (the background) and the one that
// stands out most against it (the core of the text).
struct Drawn
{
    QRgb background = 0;
    QRgb text = 0;
};

// Counts each colour in the area, takes the commonest as background, then looks for the colour
// with the highest contrast to it. The area must lie inside the image and hold at least one pixel,
// because the result of max_element is dereferenced.
Drawn drawnIn(const QImage &image, const QRect &area)
{
    std::map<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Forcing the alpha to opaque lets the result be compared directly with QColor::rgb(),
            // which is opaque too.
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    Drawn drawn;
    drawn.background =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    // Starting at 0 lets even the background itself qualify, with a ratio of 1. An area of a
    // single colour therefore yields text equal to background, and the caller's contrast check
    // fails for it.
    double most = 0;
    for (const auto &[colour, count] : counts) {
        if (const double ratio = contrast(colour, drawn.background); ratio > most) {
            most = ratio;
            drawn.text = colour;
        }
    }
    return drawn;
}

// Fusion with the dark colours a desktop's dark theme gives: light text on dark grey.
QPalette darkPalette()
{
    // This constructor takes the colour for both Button and Window and derives the remaining roles
    // from it. The roles set below replace derived ones.
    QPalette dark(QColor(53, 53, 53));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, QColor(240, 240, 240));
    }
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    return dark;
}

// Qt keeps and owns the interface, so callers must not delete it.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Triggers a control the way assistive technology does, without mouse or keyboard events. QVERIFY
// returns from this helper only: a failure is recorded, but the calling test runs on to its own
// next check.
void doAction(QObject *object, const QString &action)
{
    QAccessibleActionInterface *actions = accessible(object)->actionInterface();
    QVERIFY(actions);
    QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(u',')));
    actions->doAction(action);
}

} // namespace

// A session with two disks, two files on the first of them, and the main window open on it. The
// data goes in before openViews() and before the window is built, so the window starts with row 0
// current: DOOM.ZIP on the Games disk.
struct ShownMain : SessionFixture
{
    ShownMain()
    {
        const qint64 games = addDisk(QStringLiteral("Games"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 10);
        addDisk(QStringLiteral("Tools"), QStringLiteral("5¼"), QStringLiteral("360 KB"), 99);
        addFile(games, QStringLiteral("DOOM.ZIP"), 2048, {}, true);
        addFile(games, QStringLiteral("README.TXT"), 10);
        session.openViews();
        main = std::make_unique<Main>(session);
        main->applyStartupGeometry();
        main->show();
        // Kept as a flag so that a test can QVERIFY it in its own body, where a failure ends that
        // test.
        exposed = QTest::qWaitForWindowExposed(main.get());
    }

    // As a member of the derived struct, the window is destroyed before the SessionFixture base
    // whose session it was given.
    std::unique_ptr<Main> main;
    bool exposed = false;
};

class TestDesktop final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A light desktop palette gives the grids and the window their greys; a dark one its own
    // colours. Either way every control's text stands out from what it is drawn on.
    void palettes_followedWithContrast_data()
    {
        QTest::addColumn<QPalette>("desktop");
        QTest::addColumn<QRgb>("gridBackground");
        QTest::addColumn<QRgb>("windowBackground");
        // Set before the rows are made, because the light row asks the current style for its
        // standard palette.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The light row expects fixed greys that are not read from the palette, while the dark row
        // expects the palette's own Base (35, 35, 35) and Window (53, 53, 53).
        QTest::newRow("light") << QApplication::style()->standardPalette() << qRgb(192, 192, 192)
                               << qRgb(224, 224, 224);
        QTest::newRow("dark") << darkPalette() << darkPalette().color(QPalette::Base).rgb()
                              << darkPalette().color(QPalette::Window).rgb();
    }

    void palettes_followedWithContrast()
    {
        QFETCH(QPalette, desktop);
        QFETCH(QRgb, gridBackground);
        QFETCH(QRgb, windowBackground);
        // The palette belongs to the whole application, so the old one is kept and put back at the
        // end for the tests that follow.
        const QPalette before = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The palette must be in place before ShownMain builds the window, so that the window is
        // created under the desktop being tested.
        QApplication::setPalette(desktop);
        ShownMain shown;
        QVERIFY(shown.exposed);
        // Puts a known text in the status bar to measure; an area without text would have a
        // contrast of only 1.
        shown.main->setStatus(QStringLiteral("Saturday, March 07, 1998"), 1);
        const QImage image = shown.main->grab().toImage();

        // Each part by where its text is drawn, with the palette colours it is drawn with.
        struct Part
        {
            QString name;
            QWidget *widget;
            QRect area; // in the widget
            QPalette::ColorRole background;
            QPalette::ColorRole text;
            QRgb expected; // the background it is drawn on
        };
        QList<Part> parts;
        for (const char *name : {"grdDisks", "grdFiles"}) {
            auto *grid = child<QTableView>(shown.main.get(), name);
            // Row 1 is the second disk or file and not the current one. Trimming 2 pixels from
            // each side keeps the cell's edges out of the count: a cell of 60 by 20 is measured as
            // 56 by 16. visualRect() answers in viewport coordinates, which is why the part names
            // the viewport as its widget.
            const QRect cell = grid->visualRect(grid->model()->index(1, 0)).adjusted(2, 2, -2, -2);
            parts.append({QLatin1String(name), grid->viewport(), cell, QPalette::Base, QPalette::Text, gridBackground});
        }
        for (ToolButton *button : shown.main->findChildren<ToolButton *>()) {
            // The caption is the last label found under the button, so each button needs at least
            // one. The toolbar test below relies on the same order.
            auto *caption = button->findChildren<QLabel *>().constLast();
            parts.append({button->objectName(), caption, caption->rect(), QPalette::Window, QPalette::WindowText,
                          windowBackground});
        }
        auto *status = child<QLabel>(shown.main.get(), "StatBar");
        parts.append({QStringLiteral("StatBar"), status, status->contentsRect(), QPalette::Window, QPalette::WindowText,
                      windowBackground});
        auto *zip = child<QLabel>(shown.main.get(), "lblZip");
        // Only the strip below the light is measured, so that the light's own colours do not pass
        // for text. With the light's bottom at 13, the top edge moves down by 14.
        const QRect zipText =
            zip->contentsRect().adjusted(0, child<QLabel>(zip, "ZipLight")->geometry().bottom() + 1, 0, 0);
        parts.append(
            {QStringLiteral("lblZip"), zip, zipText, QPalette::Window, QPalette::WindowText, windowBackground});

        for (const Part &part : parts) {
            // The image shows the whole window, so each area is moved from its widget's
            // coordinates to the window's. These serve as pixel positions, which holds at a device
            // pixel ratio of 1.
            const QRect area(part.widget->mapTo(shown.main.get(), part.area.topLeft()), part.area.size());
            const Drawn drawn = drawnIn(image, area);
            const QPalette colours = part.widget->palette();
            // The drawn background is tied first to the widget's palette and then to the expected
            // colour, so the palette ratio below speaks of what is really on screen.
            QCOMPARE(drawn.background, colours.color(part.background).rgb());
            QCOMPARE(drawn.background, part.expected);
            const double used = contrast(colours.color(part.background).rgb(), colours.color(part.text).rgb());
            const double seen = contrast(drawn.background, drawn.text);
            // 4.5 is the WCAG minimum for text of normal size. The palette pair can pass while
            // thin, smoothed strokes never reach their full colour, so the drawn pixels must pass
            // as well.
            QVERIFY2(used >= 4.5 && seen >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 by palette, %3 as drawn").arg(part.name).arg(used).arg(seen)));
        }
        QApplication::setPalette(before);
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("disk grid") << "grdDisks" << int(QAccessible::Table) << "Diskettes";
        QTest::newRow("file grid") << "grdFiles" << int(QAccessible::Table) << "Files on the diskette";
        QTest::newRow("disk note") << "txtDisk" << int(QAccessible::EditableText) << "Diskette description";
        QTest::newRow("file note") << "txtFile" << int(QAccessible::EditableText) << "File description";
        QTest::newRow("first button") << "btnAdd" << int(QAccessible::Button) << "Add";
        QTest::newRow("last button") << "btnExit" << int(QAccessible::Button) << "Exit";
        // The first disk's first file is a logged archive.
        QTest::newRow("ZIP light") << "ZipLight" << int(QAccessible::Graphic) << "Archive logged";
    }

    void accessibleNames()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, spoken);
        ShownMain shown;
        QVERIFY(shown.exposed);
        // Looked up as a plain QWidget, since the rows name grids, editors, buttons and a label
        // alike.
        QAccessibleInterface *face = accessible(shown.main->findChild<QWidget *>(name));
        QVERIFY(face);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), spoken);
    }

    void toolbar_everyButtonAPushButtonWithItsCaption()
    {
        ShownMain shown;
        const QList<ToolButton *> buttons = shown.main->findChildren<ToolButton *>();
        // The count is exact, so adding or removing a toolbar button means changing it here. It
        // also keeps the loop from passing on an empty list.
        QCOMPARE(buttons.size(), 12);
        for (ToolButton *button : buttons) {
            QAccessibleInterface *face = accessible(button);
            QCOMPARE(face->role(), QAccessible::Button);
            QCOMPARE(face->text(QAccessible::Name), button->findChildren<QLabel *>().constLast()->text());
        }
    }

    void zipLight_nameFollowsTheCurrentFile()
    {
        ShownMain shown;
        auto *light = shown.main->findChild<QLabel *>(QStringLiteral("ZipLight"));
        // Row 0 is current at the start, so going to row 1 first makes both steps real changes.
        // The row is set in the session's data, not through the grid, and the name must follow.
        shown.session.FileData.setCurrentRow(1); // README.TXT
        QCOMPARE(accessible(light)->text(QAccessible::Name), QStringLiteral("No archive information"));
        shown.session.FileData.setCurrentRow(0);
        QCOMPARE(accessible(light)->text(QAccessible::Name), QStringLiteral("Archive logged"));
    }

    // The press action runs the button's command: Help opens its window, which Escape closes.
    void pressAction_runsTheCommand_escapeClosesHelp()
    {
        ShownMain shown;
        QVERIFY(shown.exposed);
        doAction(shown.main->findChild<ToolButton *>(QStringLiteral("btnHelp")),
                 QAccessibleActionInterface::pressAction());
        auto *help = shown.main->findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // The key goes to the text browser inside the window, so Escape has to work from there
        // too. The window is asked for its visibility afterwards, so closing must hide it and not
        // delete it at once.
        QTest::keyClick(help->findChild<QTextBrowser *>(), Qt::Key_Escape);
        QVERIFY(!help->isVisible());
    }

    // Ticked or cleared through the toggle action as by a click: the settings file follows.
    void playSounds_toggleActionWritesTheSetting()
    {
        SessionFixture fixture;
        SetSnd window(fixture.session, FolderBrowser({}, fixture.home.path()));
        auto *box = child<QCheckBox>(&window, "SoundChk");
        QCOMPARE(accessible(child<QWidget>(&window, "Sounds"))->text(QAccessible::Name), QStringLiteral("Events"));
        const bool was = box->isChecked();
        // Works from either starting state and ends where it began. If the box starts ticked, the
        // first turn expects "0" in the file and the second "1".
        for (const bool ticked : {!was, was}) {
            doAction(box, QAccessibleActionInterface::toggleAction());
            QCOMPARE(box->isChecked(), ticked);
            // Read back straight after the action with the window still open, so the setting has
            // to be written at once and not on closing. The session's copy in memory must agree.
            QCOMPARE(PrivateProfile::read(fixture.session.settingsPath(), QStringLiteral("Sounds"),
                                          QStringLiteral("PlaySounds")),
                     ticked ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(fixture.session.settings.SoundsOn, ticked ? 1 : 0);
        }
    }
};

// Creates the QApplication and runs the private slots as tests. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
