#include "shell/windows/main.h"

#include "catalog/catalogerror.h"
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
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSvgRenderer>

#include <optional>

namespace {

constexpr int outerWidthTwips = 9780;
constexpr int outerHeightTwips = 7380;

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

    buildToolbar(m_client);
    m_grdDisks = new CatalogGrid(QStringLiteral("grdDisks"), {51, 20, 18, 20}, m_client);
    m_grdDisks->setAccessibleName(QStringLiteral("Diskettes"));
    m_grdDisks->setGeometry(m_twips(300, 960, 8955, 1215));
    m_txtDisk = descriptionBox(QStringLiteral("txtDisk"), QStringLiteral("Diskette description"), m_client);
    m_txtDisk->setGeometry(m_twips(300, 2280, 8955, 435));
    m_lblVolume = new QLabel(m_client);
    m_lblVolume->setObjectName(QStringLiteral("lblVolume"));
    m_lblVolume->setAccessibleName(QStringLiteral("Diskette label and serial number"));
    m_lblVolume->setGeometry(m_twips(300, 2715, 8955, 225));
    m_grdFiles = new CatalogGrid(QStringLiteral("grdFiles"), {40, 25, 23, 17}, m_client);
    m_grdFiles->setAccessibleName(QStringLiteral("Files on the diskette"));
    // A deep path too wide for its column keeps its drive and first folders and its file name.
    m_grdFiles->setTextElideMode(Qt::ElideMiddle);
    m_grdFiles->setGeometry(m_twips(300, 2940, 8955, 1455));
    m_txtFile = descriptionBox(QStringLiteral("txtFile"), QStringLiteral("File description"), m_client);
    m_txtFile->setGeometry(m_twips(300, 4500, 7875, 1575));

    m_lblZip = new QLabel(QStringLiteral("Zip Info?"), m_client);
    m_lblZip->setObjectName(QStringLiteral("lblZip"));
    m_lblZip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_lblZip->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_lblZip->setGeometry(m_twips(8280, 5160, 975, 915));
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
    m_StatBar->setGeometry(m_twips(0, 6250, 9595, 375));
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
        const bool bare = watched == m_client && !m_client->childAt(move->position().toPoint());
        const bool overDisks = watched != m_client && watched->isWidgetType() &&
                               (watched == m_grdDisks || m_grdDisks->isAncestorOf(static_cast<QWidget *>(watched)));
        if (bare || overDisks) {
            m_session.StatBar.clear();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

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

void Main::RefreshZipLight()
{
    const bool on = m_session.zipLightOn();
    m_ZipLight->setPixmap((on ? m_ZipOn : m_ZipOff)->pixmap());
    // A screen reader cannot see the light: its name says what it shows.
    m_ZipLight->setAccessibleName(on ? QStringLiteral("Archive logged") : QStringLiteral("No archive information"));
}

void Main::RefreshVolumeLine()
{
    const DiskView &disks = m_session.DiskData;
    m_lblVolume->setText(disks.currentRow() >= 0
                             ? DisplayFormats::volumeIdentity(disks.current().VolumeLabel, disks.current().VolumeSerial)
                             : QString());
}

void Main::applyStartupGeometry()
{
    if (m_session.ScreenPixelWidth == 640) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    setWindowState(Qt::WindowNoState);
    const QRect place = m_twips(1440, 2010, outerWidthTwips, outerHeightTwips);
    move(place.topLeft());
    enforceSize();
}

void Main::enforceSize()
{
    // The outer size counts the window frame, which the window system adds around the client.
    const QSize frame = frameGeometry().size() - size();
    const QSize target = m_twips(0, 0, outerWidthTwips, outerHeightTwips).size() - frame;
    if (size() != target) {
        resize(target);
    }
}

void Main::snapBack()
{
    if (m_session.ScreenPixelWidth == 640 || isMinimized()) {
        return;
    }
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        setWindowState(Qt::WindowNoState);
    }
    enforceSize();
}

void Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        snapBack();
    }
}

void Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    snapBack();
}

void Main::moveEvent(QMoveEvent *event)
{
    // The window system reports the frame it added around the window with a move; the outer
    // size is only right once that frame is known.
    QMainWindow::moveEvent(event);
    snapBack();
}

void Main::closeEvent(QCloseEvent *event)
{
    ShutDownProgram(m_session);
    event->accept();
}

std::unique_ptr<Main> StartProgram(Session &session)
{
    std::optional<WaitCursor> hourglass(std::in_place);
    session.ScreenPixelWidth = session.services.screen.pixelSize().width();
    auto main = std::make_unique<Main>(session);
    // Every window without an icon of its own, the dialogs too, shows the application's.
    QApplication::setWindowIcon(applicationIcon());
    main->applyStartupGeometry();

    QString error;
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
    session.readSettings();
    try {
        session.openCatalog();
    } catch (const CatalogError &failure) {
        hourglass.reset();
        showFailure(session.services.messages, failure.text());
        return nullptr;
    }
    session.openViews();
    // Loaded hidden now, the results window keeps a search's lines for the whole run.
    LoadSearchResults(session, main.get());

    main->show();
    main->setStatus(QLocale().toString(session.services.clock.now(), QStringLiteral("dddd, MMMM dd, yyyy")), 1);
    session.PlayEventSound(SoundEvent::StartProgram);
    return main;
}
