#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on modal windows as a routine opens them, for routines that show several in turn: each step
// waits until the active modal window is the one of its object name and then acts on it (the same
// window may take several steps). A modal window that no step expects fails the test after a
// moment and is closed, so a test never hangs on it.
class ModalScript final : public QObject
{
public:
    ModalScript()
    {
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, &ModalScript::poll);
        m_poll.start();
        m_waiting.start();
    }

    ModalScript &then(const char *window, std::function<void(QWidget &)> act)
    {
        m_steps.enqueue({QLatin1String(window), std::move(act)});
        return *this;
    }

    // Every step has acted.
    bool done() const { return m_steps.isEmpty(); }

private:
    struct Step
    {
        QString window;
        std::function<void(QWidget &)> act;
    };

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        if (m_acting) {
            return;
        }
        if (!m_steps.isEmpty() && modal->objectName() == m_steps.head().window) {
            // Acting from a timer of its own: a timer does not fire while its own handler runs, so
            // a window the step opens modally (inside its action) is still seen by this poll.
            m_acting = true;
            QTimer::singleShot(0, this, [this, step = m_steps.dequeue(), window = QPointer<QWidget>(modal)] {
                m_acting = false;
                if (window) {
                    step.act(*window);
                }
                m_waiting.restart();
            });
            return;
        }
        if (m_waiting.elapsed() > 5000) {
            QTest::qFail(qPrintable(QStringLiteral("no step for the modal window %1").arg(modal->objectName())),
                         __FILE__, __LINE__);
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->done(QDialog::Rejected);
            } else {
                modal->close();
            }
            m_waiting.restart();
        }
    }

    QQueue<Step> m_steps;
    bool m_acting = false;
    QTimer m_poll;
    QElapsedTimer m_waiting;
};
