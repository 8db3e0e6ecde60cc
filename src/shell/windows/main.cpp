#include "main.h"

#include "catalogerror.h"
#include "catalogview.h"
#include "clock.h"
#include "eventsounds.h"
#include "homefolder.h"
#include "messagebox.h"
#include "screeninfo.h"
#include "session.h"
#include "twips.h"
#include "waitcursor.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QTableView>

#include <optional>

namespace {

const QString appTitle = QStringLiteral("Voldex");
constexpr int outerWidthTwips = 9780;
constexpr int outerHeightTwips = 7380;

QPixmap picture(const QString &resource)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(resource).render(&painter);
    return pixmap;
}

QPlainTextEdit *descriptionBox(const QString &name, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

QTableView *grid(const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(192, 192, 192); }"));
    return view;
}

} // namespace

Main::Main(Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    Q_INIT_RESOURCE(voldex);
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(appTitle);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette background = client->palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    client->setPalette(background);
    setCentralWidget(client);

    m_grdDisks = grid(QStringLiteral("grdDisks"), client);
    m_grdDisks->setGeometry(twips(300, 960, 8955, 1215));
    m_txtDisk = descriptionBox(QStringLiteral("txtDisk"), client);
    m_txtDisk->setGeometry(twips(300, 2280, 8955, 435));
    m_grdFiles = grid(QStringLiteral("grdFiles"), client);
    m_grdFiles->setGeometry(twips(300, 2940, 8955, 1455));
    m_txtFile = descriptionBox(QStringLiteral("txtFile"), client);
    m_txtFile->setGeometry(twips(300, 4500, 7875, 1575));

    m_lblZip = new QLabel(QStringLiteral("Zip Info?"), client);
    m_lblZip->setObjectName(QStringLiteral("lblZip"));
    m_lblZip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_lblZip->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_lblZip->setGeometry(twips(8280, 5160, 975, 915));
    m_ZipLight = new QLabel(m_lblZip);
    m_ZipLight->setObjectName(QStringLiteral("ZipLight"));
    m_ZipLight->setGeometry(twips(240, 120, 480, 480));
    m_ZipLight->setScaledContents(true);

    m_StatBar = new QLabel(client);
    m_StatBar->setObjectName(QStringLiteral("StatBar"));
    m_StatBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_StatBar->setGeometry(twips(0, 6250, 9595, 375));

    bindGrid(m_grdDisks, session.DiskData, m_txtDisk);
    bindGrid(m_grdFiles, session.FileData, m_txtFile);
    setTabOrder(m_grdDisks, m_txtDisk);
    setTabOrder(m_txtDisk, m_grdFiles);
    setTabOrder(m_grdFiles, m_txtFile);
    connect(&session.FileData, &CatalogView::currentRowChanged, this, &Main::RefreshZipLight);
    RefreshZipLight();
}

Main::~Main() = default;

QRect Main::twips(int left, int top, int width, int height) const
{
    const qreal dpi = m_session.services.screen.logicalDpi();
    return {twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi), twipsToPixels(height, dpi)};
}

void Main::bindGrid(QTableView *grid, CatalogView &view, QPlainTextEdit *box)
{
    grid->setModel(&view);
    // The grid's current row and the view's current row follow each other; the box shows and
    // edits the current row's description.
    auto showCurrent = [grid, &view, box] {
        const int row = view.currentRow();
        if (row >= 0 && grid->currentIndex().row() != row) {
            grid->setCurrentIndex(view.index(row, 0));
        }
        const QSignalBlocker blocker(box);
        box->setPlainText(view.description());
    };
    connect(&view, &CatalogView::currentRowChanged, grid, showCurrent);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
            [grid, &view](const QModelIndex &current) {
                if (current.isValid() && !view.setCurrentRow(current.row())) {
                    // The pending note could not be saved: stay on its row.
                    grid->setCurrentIndex(view.index(view.currentRow(), 0));
                }
            });
    connect(box, &QPlainTextEdit::textChanged, &view, [&view, box] { view.editDescription(box->toPlainText()); });
    connect(&view, &CatalogView::failed, this,
            [this](const QString &text) { m_session.services.messages.show(text, MessageBox::Stop, appTitle); });
    showCurrent();
}

void Main::setStatus(const QString &text, int displayMode)
{
    m_statusDisplayMode = displayMode;
    m_StatBar->setText(text);
}

void Main::RefreshZipLight()
{
    m_ZipLight->setPixmap(
        picture(m_session.zipLightOn() ? QStringLiteral(":/icons/zipon.svg") : QStringLiteral(":/icons/zipoff.svg")));
}

void Main::applyStartupGeometry()
{
    if (m_session.ScreenPixelWidth == 640) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    setWindowState(Qt::WindowNoState);
    const QRect place = twips(1440, 2010, outerWidthTwips, outerHeightTwips);
    move(place.topLeft());
    enforceSize();
}

void Main::enforceSize()
{
    // The outer size counts the window frame, which the window system adds around the client.
    const QSize frame = frameGeometry().size() - size();
    const QSize target = twips(0, 0, outerWidthTwips, outerHeightTwips).size() - frame;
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
    main->applyStartupGeometry();

    QString error;
    if (!ensureHomeFolder(session.programFolder, &error)) {
        hourglass.reset();
        session.services.messages.show(error, MessageBox::Stop, appTitle);
        return nullptr;
    }
    session.readSettings();
    try {
        session.openCatalog();
    } catch (const CatalogError &failure) {
        hourglass.reset();
        session.services.messages.show(failure.text(), MessageBox::Stop, appTitle);
        return nullptr;
    }
    session.openViews();

    main->show();
    main->setStatus(QLocale().toString(session.services.clock.now(), QStringLiteral("dddd, MMMM dd, yyyy")), 1);
    session.PlayEventSound(SoundEvent::StartProgram);
    return main;
}
