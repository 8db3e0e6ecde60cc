#pragma once

#include <QObject>
#include <QString>

// The status bar's content (StatBar): a text and a display mode, 1 while the start-up date
// shows and 0 for hints, progress texts and when cleared. The main window shows it; commands
// write their progress here.
class StatusLine final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    int displayMode() const { return m_displayMode; }

    // Shown at once: the main window repaints the status bar before this returns.
    void show(const QString &text, int displayMode = 0);
    void clear() { show(QString(), 0); }

Q_SIGNALS:
    void changed(const QString &text, int displayMode);

private:
    QString m_text;
    int m_displayMode = 0;
};
