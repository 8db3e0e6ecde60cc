/*
 * Shows the manual in one reusable window. ShowHelp looks for a help window among the parent's
 * direct children, builds, sizes and centres one if there is none, then loads the contents page
 * and brings the window to the front. The text browser keeps the page history itself, and its
 * signals switch the Back and Forward buttons.
 */
#include "shell/windows/helpwindow.h"

#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QUrl contentsPage(QStringLiteral("qrc:/help/index.html"));

} // namespace

HelpWindow::HelpWindow(Session &session, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_txtHelp(new QTextBrowser(this))
{
    // Registers the compiled-in pages before any is asked for; resources linked from a static
    // library are not registered by themselves.
    Q_INIT_RESOURCE(help);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Voldex Help"));
    m_txtHelp->setObjectName(QStringLiteral("txtHelp"));

    QPushButton *contents = commandButton(QStringLiteral("btnContents"), QStringLiteral("&Contents"), this);
    QPushButton *back = commandButton(QStringLiteral("btnBack"), QStringLiteral("&Back"), this);
    QPushButton *forward = commandButton(QStringLiteral("btnForward"), QStringLiteral("&Forward"), this);
    // The history starts empty, and the browser's signals take over from here.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(back, &QPushButton::clicked, m_txtHelp, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_txtHelp, &QTextBrowser::forward);
    connect(m_txtHelp, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_txtHelp, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_txtHelp);
    // At 96 dpi a pixel is 15 twips, so 10500 by 8400 twips gives 700 by 560 pixels.
    resize(twipsToPixels(QRect(0, 0, 10500, 8400), session.services.screen.logicalDpi()).size());
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window, as it does a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showContents()
{
    m_txtHelp->setSource(contentsPage);
}

QUrl HelpWindow::page() const
{
    return m_txtHelp->source();
}

void ShowHelp(Session &session, QWidget *parent)
{
    // A window with a parent is only hidden when closed, so it is found here again and keeps its
    // size. Without a parent each call builds a new one.
    auto *window = parent ? parent->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new HelpWindow(session, parent);
        // Without an owner nobody else would free it.
        window->setAttribute(Qt::WA_DeleteOnClose, parent == nullptr);
        CenterForm(window, session.services.screen);
    }
    // A window already open also goes back to the contents page.
    window->showContents();
    window->show();
    window->raise();
    window->activateWindow();
}
