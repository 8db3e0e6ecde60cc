#pragma once

#include "logging/loggingprogress.h"
#include "platform/messagebox.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class Session;

// The small window of a long logging command ("LoggingProgress"): what was read so far and what
// is being read, with Cancel (the button, Escape or the close box). It stays hidden until the
// command has run for showAfterMs by the session's clock, so a quick command shows nothing.
//
// The command runs on the thread of the user interface: the catalog's connection belongs to it,
// and the command's one transaction stays on that connection. Each report of the command's
// progress processes the pending events instead, so the windows repaint. Until the window shows,
// user input waits, as it does without progress: a second Accept queued meanwhile must not start
// another command inside this one. Once it shows, it is application modal, so the window system's
// input reaches it alone and its Cancel can be pressed; the command stops at its next report, and
// its routine undoes it whole.
//
// The window is also the command's message box: it hides itself before a box shows, so no box
// stands behind it; the next report shows it again.
class ProgressWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressWindow)

public:
    static constexpr qint64 showAfterMs = 500;

    ProgressWindow(Session &session, const QString &title, QWidget *parent);
    ~ProgressWindow() override;

    // A progress that reports here, for the command's logging context.
    LoggingProgress progress();
    // The session's message boxes, shown with this window out of the way.
    MessageBox &messages() { return m_messages; }
    // Whether the user cancelled: a command that runs several routines under the window stops.
    bool cancelled() const { return m_cancelled; }

    // Escape and the close box cancel, as the button does.
    void reject() override;

private:
    class HidingMessages final : public MessageBox
    {
    public:
        HidingMessages(QWidget &window, MessageBox &messages)
            : m_window(window)
            , m_messages(messages)
        {}
        Answer show(const QString &text, int code, const QString &title) override;

    private:
        QWidget &m_window;
        MessageBox &m_messages;
    };

    bool report(const ProgressCounts &counts);

    Session &m_session;
    HidingMessages m_messages;
    QDateTime m_started;
    QLabel *m_counts;
    QLabel *m_reading;
    bool m_cancelled = false;
};
