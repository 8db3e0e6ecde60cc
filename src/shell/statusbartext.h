#pragma once

#include <QObject>
#include <QString>

// What the status bar shows: a text and a display mode (1 while the start-up date shows, 0 for
// hints and for the texts commands write there). Commands write it; the main window shows it.
class StatusBarText final : public QObject
{
    Q_OBJECT

public:
    QString text() const { return m_text; }
    int displayMode() const { return m_displayMode; }

    void show(const QString &text, int displayMode)
    {
        m_text = text;
        m_displayMode = displayMode;
        Q_EMIT changed(text, displayMode);
    }

Q_SIGNALS:
    void changed(const QString &text, int displayMode);

private:
    QString m_text;
    int m_displayMode = 0;
};
