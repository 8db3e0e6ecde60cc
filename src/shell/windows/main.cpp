#include "shell/windows/main.h"

#include "catalog/catalogerror.h"
#include "logging/windows/adddisk.h"
#include "platform/clock.h"
#include "platform/eventsounds.h"
#include "platform/homefolder.h"
#include "platform/messagebox.h"
#include "platform/privateprofile.h"
#include "platform/qt/controls.h"
#include "platform/qt/waitcursor.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "search/windows/searchresults.h"
#include "shell/headingclicks.h"
#include "shell/session.h"
#include "shell/windows/commands.h"
#include "shell/windows/toolbutton.h"
#include "views/catalogview.h"
#include "views/displayformats.h"
#include "views/windows/cataloggrid.h"
#include "views/windows/viewbinding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int outerWidthTwips = 9780;
constexpr int outerHeightTwips = 7380;
// The section of voldex.ini that keeps the main window's place and its panes' sizes.
const QString windowSection = QStringLiteral("Window");

// Renders an SVG resource into a square pixmap of size pixels. A new pixmap's content is
// undefined, so it is made transparent first and stays so wherever the drawing leaves gaps.
QPixmap picture(const QString &resource, int size = 32)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(resource).render(&painter);
    return pixmap;
}

// The application icon of every window, drawn at the sizes desktops ask for most.
QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(picture(QStringLiteral(":/icons/voldex.svg"), size));
    }
    return icon;
}

// A picture held for another image to take; never shown itself.
QLabel *hiddenPicture(const QString &name, const QString &resource, QWidget *parent)
{
    auto *held = new QLabel(parent);
    held->setObjectName(name);
    held->setPixmap(picture(resource));
    held->hide();
    return held;
}

// Tab moves on to the next control instead of entering a tab character, so the keyboard can leave
// the box.
QPlainTextEdit *descriptionBox(const QString &name, const QString &spoken, QWidget *parent)
{
    auto *box = named(new QPlainTextEdit(parent), name, spoken);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

Main::Main(Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_twips(session.services.screen.logicalDpi())
{
    Q_INIT_RESOURCE(voldex);
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(programTitle());
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    // The light grey behind the toolbar, the ZIP indicator and the status bar.
    greyOnLightPalette(m_client, {QPalette::Window}, QColor(224, 224, 224));
    setCentralWidget(m_client);
    // Folders and image files dropped on the window are added as disks.
    setAcceptDrops(true);

    auto *toolbar = new QWidget(m_client);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    buildToolbar(toolbar);
    m_grdDisks = new CatalogGrid(QStringLiteral("grdDisks"), {51, 20, 18, 20}, m_client);
    m_grdDisks->setAccessibleName(QStringLiteral("Diskettes"));
    m_txtDisk = descriptionBox(QStringLiteral("txtDisk"), QStringLiteral("Diskette description"), m_client);
    m_lblVolume = new QLabel(m_client);
    m_lblVolume->setObjectName(QStringLiteral("lblVolume"));
    m_lblVolume->setAccessibleName(QStringLiteral("Diskette label and serial number"));
    m_grdFiles = new CatalogGrid(QStringLiteral("grdFiles"), {40, 25, 23, 17}, m_client);
    m_grdFiles->setAccessibleName(QStringLiteral("Files on the diskette"));
    // A deep path too wide for its column keeps its drive and first folders and its file name.
    m_grdFiles->setTextElideMode(Qt::ElideMiddle);
    m_txtFile = descriptionBox(QStringLiteral("txtFile"), QStringLiteral("File description"), m_client);

    m_lblZip = new QLabel(QStringLiteral("Zip Info?"), m_client);
    m_lblZip->setObjectName(QStringLiteral("lblZip"));
    m_lblZip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_lblZip->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_ZipLight = new QLabel(m_lblZip);
    m_ZipLight->setObjectName(QStringLiteral("ZipLight"));
    m_ZipLight->setGeometry(m_twips(240, 120, 480, 480));
    m_ZipLight->setScaledContents(true);
    m_ZipOn = hiddenPicture(QStringLiteral("ZipOn"), QStringLiteral(":/icons/zipon.svg"), m_client);
    m_ZipOff = hiddenPicture(QStringLiteral("ZipOff"), QStringLiteral(":/icons/zipoff.svg"), m_client);

    m_StatBar = new QLabel(m_client);
    m_StatBar->setObjectName(QStringLiteral("StatBar"));
    m_StatBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_StatBar->setWordWrap(true);
    layOut(toolbar);
    connect(&session.StatBar, &StatusLine::changed, m_StatBar, [this] {
        m_StatBar->setText(m_session.StatBar.text());
        // Commands announce each step before it starts: show it now, not at the next paint.
        m_StatBar->repaint();
    });

    bindGrid(m_grdDisks, session.DiskData, m_txtDisk);
    bindGrid(m_grdFiles, session.FileData, m_txtFile);
    connect(m_grdDisks, &CatalogGrid::headingPressed, this,
            [this](int column) { clickDiskHeading(m_session, column); });
    connect(m_grdFiles, &CatalogGrid::headingPressed, this,
            [this](int column) { clickFileHeading(m_session, column); });
    setTabOrder(m_grdDisks, m_txtDisk);
    setTabOrder(m_txtDisk, m_grdFiles);
    setTabOrder(m_grdFiles, m_txtFile);
    connect(&session.FileData, &CatalogView::currentRowChanged, this, &Main::RefreshZipLight);
    connect(&session.FileData, &CatalogView::dataChanged, this, &Main::RefreshZipLight);
    RefreshZipLight();
    connect(&session.DiskData, &CatalogView::currentRowChanged, this, &Main::RefreshVolumeLine);
    RefreshVolumeLine();

    // The pointer over the bare background or the disk grid empties the status bar.
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    watchMoves(m_grdDisks);
    buildMenus();
}

Main::~Main() = default;

void Main::layOut(QWidget *toolbar)
{
    // The toolbar's buttons keep their places; the disk grid and its box above the splitter, the
    // file grid, its box and the ZIP indicator below it, the status bar along the bottom. The
    // grids take what the window gains; the boxes, the volume line and the indicator keep their
    // heights, which grow with the font.
    const int margin = m_twips(300);
    toolbar->setFixedHeight(m_twips(960));
    int toolbarWidth = 0;
    for (const QWidget *button : toolbar->findChildren<ToolButton *>()) {
        toolbarWidth = std::max(toolbarWidth, button->geometry().right() + 1);
    }
    toolbar->setMinimumWidth(toolbarWidth);
    const int lineHeight = fontMetrics().height();
    m_txtDisk->setFixedHeight(std::max(m_twips(435), 2 * lineHeight));
    m_lblVolume->setMinimumHeight(std::max(m_twips(225), lineHeight));
    m_lblZip->setFixedWidth(std::max(m_twips(975), m_lblZip->sizeHint().width()));
    m_lblZip->setFixedHeight(m_twips(600) + m_lblZip->sizeHint().height());
    m_txtFile->setFixedHeight(std::max(m_twips(1575), m_lblZip->height()));
    m_StatBar->setMinimumHeight(std::max(m_twips(375), lineHeight + 2 * m_StatBar->frameWidth()));

    auto *diskPane = new QWidget;
    auto *disks = new QVBoxLayout(diskPane);
    disks->setContentsMargins(0, 0, 0, 0);
    disks->setSpacing(0);
    disks->addWidget(m_grdDisks, 1);
    disks->addSpacing(m_twips(105));
    disks->addWidget(m_txtDisk);
    disks->addWidget(m_lblVolume);

    auto *filePane = new QWidget;
    auto *files = new QVBoxLayout(filePane);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(m_twips(105));
    files->addWidget(m_grdFiles, 1);
    auto *fileNote = new QHBoxLayout;
    fileNote->setSpacing(m_twips(105));
    fileNote->addWidget(m_txtFile, 1);
    fileNote->addWidget(m_lblZip, 0, Qt::AlignBottom);
    files->addLayout(fileNote);

    m_splitter = new QSplitter(Qt::Vertical, m_client);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(diskPane);
    m_splitter->addWidget(filePane);
    m_splitter->setSizes({m_twips(1980), m_twips(3135)});

    auto *client = new QVBoxLayout(m_client);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(toolbar);
    auto *panes = new QHBoxLayout;
    panes->setContentsMargins(margin, 0, margin, m_twips(175));
    panes->addWidget(m_splitter);
    client->addLayout(panes, 1);
    client->addWidget(m_StatBar);
    // They hand the pointer's moves up to the client, which tells the background by them.
    for (QWidget *holder : std::initializer_list<QWidget *>{toolbar, m_splitter, diskPane, filePane}) {
        holder->setMouseTracking(true);
        m_background.append(holder);
    }
}

// Makes a button for each command that names one; the others are reached from the menus only. The
// connections keep references to the command rows, so the table behind commands() must outlive
// this window.
void Main::buildToolbar(QWidget *client)
{
    for (const Command &command : commands()) {
        if (!command.button) {
            continue;
        }
        auto *button =
            new ToolButton(QLatin1String(command.button), QLatin1String(command.caption), QLatin1String(command.icon),
                           picture(QLatin1String(command.picture)), m_twips.dpi(), client);
        button->move(m_twips(command.left), 0);
        connect(button, &ToolButton::hovered, this,
                [this, &command] { m_session.StatBar.show(QLatin1String(command.hint), 0); });
        // Button and menu item both go through runCommand, so the check for a disk is the same for
        // either.
        connect(button, &ToolButton::released, this, [this, &command] { runCommand(command, m_session, this); });
    }
}

void Main::buildMenus()
{
    QHash<MenuId, QMenu *> byId;
    for (const Menu &menu : menus()) {
        QMenu *added = menuBar()->addMenu(QLatin1String(menu.title));
        added->setObjectName(QLatin1String(menu.name));
        byId.insert(menu.id, added);
    }
    for (const Command &command : commands()) {
        QMenu *menu = byId.value(command.menu);
        if (command.separatorAbove) {
            menu->addSeparator()->setObjectName(QLatin1String(command.separatorAbove));
        }
        QAction *item = menu->addAction(QLatin1String(command.menuText));
        item->setObjectName(QLatin1String(command.menuItem));
        if (command.shortcut) {
            item->setShortcut(QKeySequence(QLatin1String(command.shortcut)));
            if (command.keyQuestion) {
                m_askedFromKey.insert(item, &command);
                item->installEventFilter(this);
            }
        }
        connect(item, &QAction::triggered, this, [this, &command] { runCommand(command, m_session, this); });
    }
}

// Mouse events go to the innermost widget and tracking is not inherited, so each part needs both
// settings. Without tracking, Qt reports moves only while a button is held. The children are
// collected once: a part created later is not watched.
void Main::watchMoves(QWidget *widget)
{
    // Every part of the grid: its rows, its headings, its scroll bars.
    QList<QWidget *> parts = widget->findChildren<QWidget *>();
    parts.append(widget);
    for (QWidget *part : parts) {
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (const Command *command = m_askedFromKey.value(watched)) {
            const int question = int(MessageBox::Question) | int(MessageBox::YesNo) | int(MessageBox::SecondDefault);
            if (m_session.services.messages.show(QLatin1String(command->keyQuestion), question, programTitle()) ==
                MessageBox::Yes) {
                runCommand(*command, m_session, this);
            }
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        // Only moves over the bare background reach the client itself; children that ignore a
        // move hand it up, so the client checks what lies under the pointer.
        const auto *move = static_cast<QMouseEvent *>(event);
        const QWidget *under = m_client->childAt(move->position().toPoint());
        const bool bare = watched == m_client && (!under || m_background.contains(under));
        const bool overDisks = watched != m_client && watched->isWidgetType() &&
                               (watched == m_grdDisks || m_grdDisks->isAncestorOf(static_cast<QWidget *>(watched)));
        if (bare || overDisks) {
            m_session.StatBar.clear();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Joins a view to its grid and description box and shows its failures as messages. The model is
// set first because setModel gives the grid a new selection model; links to an earlier one would
// be lost.
void Main::bindGrid(CatalogGrid *grid, CatalogView &view, QPlainTextEdit *box)
{
    grid->setModel(&view);
    bindView(grid, view, box);
    connect(&view, &CatalogView::failed, this,
            [this](const QString &text) { showFailure(m_session.services.messages, text); });
}

void Main::setStatus(const QString &text, int displayMode)
{
    m_session.StatBar.show(text, displayMode);
}

int Main::statusDisplayMode() const
{
    return m_session.StatBar.displayMode();
}

// Copies the picture from one of the two hidden labels, so the SVG files are not drawn again on
// each change.
void Main::RefreshZipLight()
{
    const bool on = m_session.zipLightOn();
    m_ZipLight->setPixmap((on ? m_ZipOn : m_ZipOff)->pixmap());
    // A screen reader cannot see the light: its name says what it shows.
    m_ZipLight->setAccessibleName(on ? QStringLiteral("Archive logged") : QStringLiteral("No archive information"));
}

void Main::RefreshVolumeLine()
{
    // The current row is below zero when there is none; current() is read only after that check,
    // and the line is left empty otherwise.
    const DiskView &disks = m_session.DiskData;
    m_lblVolume->setText(disks.currentRow() >= 0
                             ? DisplayFormats::volumeIdentity(disks.current().VolumeLabel, disks.current().VolumeSerial)
                             : QString());
}

void Main::applyStartupGeometry()
{
    const QString ini = m_session.settingsPath();
    const QByteArray place =
        QByteArray::fromBase64(PrivateProfile::read(ini, windowSection, QStringLiteral("Geometry")).toLatin1());
    const QByteArray panes =
        QByteArray::fromBase64(PrivateProfile::read(ini, windowSection, QStringLiteral("Splitter")).toLatin1());
    if (!panes.isEmpty()) {
        m_splitter->restoreState(panes);
    }
    if (m_session.ScreenPixelWidth == 640) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    if (!place.isEmpty() && restoreGeometry(place)) {
        return;
    }
    // The first start: the window's place and outer size, frame included, as it always opened.
    setWindowState(Qt::WindowNoState);
    const QRect first = m_twips(1440, 2010, outerWidthTwips, outerHeightTwips);
    move(first.topLeft());
    m_firstPlace = true;
    fitOuterSize();
}

void Main::fitOuterSize()
{
    // The outer size counts the window frame, which the window system adds around the client.
    const QSize frame = frameGeometry().size() - size();
    resize(m_twips(0, 0, outerWidthTwips, outerHeightTwips).size() - frame);
}

void Main::showEvent(QShowEvent *event)
{
    // The first start's outer size is only right once the window system has framed the window.
    QMainWindow::showEvent(event);
    if (m_firstPlace) {
        m_firstPlace = false;
        fitOuterSize();
    }
}

namespace {

// The local folders and files a drag carries; nothing when it carries anything else.
QStringList droppedPaths(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

void Main::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Main::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    AddDroppedMedia(m_session, paths, this);
}

void Main::saveWindowPlace()
{
    const QString ini = m_session.settingsPath();
    PrivateProfile::write(ini, windowSection, QStringLiteral("Geometry"),
                          QString::fromLatin1(saveGeometry().toBase64()));
    PrivateProfile::write(ini, windowSection, QStringLiteral("Splitter"),
                          QString::fromLatin1(m_splitter->saveState().toBase64()));
}

void Main::closeEvent(QCloseEvent *event)
{
    saveWindowPlace();
    ShutDownProgram(m_session);
    event->accept();
}

// Runs the start-up steps in order and returns the shown window, or nullptr after a message. On
// failure the window built here is destroyed without having been shown.
std::unique_ptr<Main> StartProgram(Session &session)
{
    // Held in an optional so that each failure path can restore the normal pointer before its
    // message waits for the user; otherwise it lasts until the function returns.
    std::optional<WaitCursor> hourglass(std::in_place);
    // Set before the window is built, because the geometry code and the resize and move handlers
    // read it.
    session.ScreenPixelWidth = session.services.screen.pixelSize().width();
    auto main = std::make_unique<Main>(session);
    // Every window without an icon of its own, the dialogs too, shows the application's.
    QApplication::setWindowIcon(applicationIcon());
    main->applyStartupGeometry();

    QString error;
    // The program folder must exist before the settings are read and the catalog is opened.
    if (!ensureHomeFolder(session.programFolder, &error)) {
        hourglass.reset();
        showFailure(session.services.messages, error);
        return nullptr;
    }
    // Settings that cannot be read could name another catalog: nothing is opened, nothing written.
    if (const QString problem = PrivateProfile::readProblem(session.settingsPath()); !problem.isEmpty()) {
        hourglass.reset();
        showFailure(session.services.messages, problem);
        return nullptr;
    }
    // Read before openCatalog, as the settings name the catalog to open.
    session.readSettings();
    try {
        session.openCatalog();
    } catch (const CatalogError &failure) {
        hourglass.reset();
        showFailure(session.services.messages, failure.text());
        return nullptr;
    }
    // The window is already bound to the views, so opening them fills the grids.
    session.openViews();
    // Loaded hidden now, the results window keeps a search's lines for the whole run.
    LoadSearchResults(session, main.get());

    main->show();
    // The date comes from the session's clock, with day and month names in the user's language.
    // Mode 1 marks it as the start-up date.
    main->setStatus(QLocale().toString(session.services.clock.now(), QStringLiteral("dddd, MMMM dd, yyyy")), 1);
    session.PlayEventSound(SoundEvent::StartProgram);
    return main;
}
