/*
 * Keeps a window responsive from inside the long command it belongs to. The command calls the
 * LoggingProgress made by progress(), which lands in report(): that updates the labels, shows the
 * window once it is due and lets pending events run. A cancel only sets m_cancelled, and the same
 * or the next report() turns it into a false return.
 */
#include "logging/windows/progresswindow.h"

#include "platform/clock.h"
#include "platform/qt/controls.h"
#include "shell/session.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(Session &session, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_messages(*this, session.services.messages)
    , m_started(session.services.clock.now())
{
    setObjectName(QStringLiteral("LoggingProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);

    m_counts = named(new QLabel(this), QStringLiteral("lblCounts"), QStringLiteral("Read so far"));
    m_reading = named(new QLabel(this), QStringLiteral("lblReading"), QStringLiteral("Reading"));
    m_reading->setTextFormat(Qt::PlainText);
    // Room for 32 Ms keeps the fixed-size window from changing width with each short name.
    m_reading->setMinimumWidth(m_reading->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 32);
    QPushButton *cancel = commandButton(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(m_reading);
    layout->addLayout(buttonRow({cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
}

ProgressWindow::~ProgressWindow() = default;

LoggingProgress ProgressWindow::progress()
{
    return LoggingProgress([this](const ProgressCounts &counts) { return report(counts); });
}

void ProgressWindow::reject()
{
    // The base reject() is not called, so the window stays up until report() sees the flag.
    m_cancelled = true;
}

bool ProgressWindow::report(const ProgressCounts &counts)
{
    m_counts->setText(progressText(counts));
    m_reading->setText(QStringLiteral("Reading ") + counts.reading);
    // A report 499 ms after construction leaves the window hidden, one at 500 shows it. After a
    // message box hid it, the time has already passed and the next report brings it back.
    if (isHidden() && m_started.msecsTo(m_session.services.clock.now()) >= showAfterMs) {
        show();
    }
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (m_cancelled) {
        hide();
        return false;
    }
    return true;
}

MessageBox::Answer ProgressWindow::HidingMessages::show(const QString &text, int code, const QString &title)
{
    m_window.hide();
    return m_messages.show(text, code, title);
}
