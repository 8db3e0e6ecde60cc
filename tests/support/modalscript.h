#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>

#include <functional>

// The one driver of modal windows in the tests. Each step waits until the active modal window is
// the one it names (by object name, or by class) and then acts on it; the same window may take
// several steps, and a step may open further modal windows that later steps act on. The window may
// open at once or after the routine has worked for a while. A modal window that no step expects
// fails the test after a moment and is closed, so a test never hangs on it.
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

    // A step for the modal window of this object name.
    ModalScript &then(const char *window, std::function<void(QWidget &)> act)
    {
        const QString name = QLatin1String(window);
        m_steps.enqueue({[name](QWidget &modal) { return modal.objectName() == name; }, std::move(act)});
        return *this;
    }

    // A step for the modal window that is a Window.
    template <typename Window>
    ModalScript &then(std::function<void(Window &)> act)
    {
        m_steps.enqueue({[](QWidget &modal) { return qobject_cast<Window *>(&modal) != nullptr; },
                         [act = std::move(act)](QWidget &modal) { act(*qobject_cast<Window *>(&modal)); }});
        return *this;
    }

    // Every step has acted.
    bool done() const { return m_steps.isEmpty() && m_acted == m_started; }

    // Ends a modal window as its close box would: a dialog is rejected.
    static void dismiss(QWidget &modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(&modal)) {
            dialog->done(QDialog::Rejected);
        } else {
            modal.close();
        }
    }

private:
    struct Step
    {
        std::function<bool(QWidget &)> matches;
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
        if (!m_steps.isEmpty() && m_steps.head().matches(*modal)) {
            // Acting from a timer of its own: a timer does not fire while its own handler runs, so
            // a window the step opens modally (inside its action) is still seen by this poll.
            m_acting = true;
            ++m_started;
            QTimer::singleShot(0, this, [this, step = m_steps.dequeue(), window = QPointer<QWidget>(modal)] {
                m_acting = false;
                if (window) {
                    step.act(*window);
                    ++m_acted;
                }
                m_waiting.restart();
            });
            return;
        }
        if (m_waiting.elapsed() > 5000) {
            QTest::qFail(qPrintable(QStringLiteral("no step for the modal window %1").arg(modal->objectName())),
                         __FILE__, __LINE__);
            dismiss(*modal);
            m_waiting.restart();
        }
    }

    QQueue<Step> m_steps;
    int m_started = 0;
    int m_acted = 0;
    bool m_acting = false;
    QTimer m_poll;
    QElapsedTimer m_waiting;
};

// Calls run, which shows a Window modally (at once or once it has done some work), and acts on the
// window while it is up. A window act leaves open is then dismissed, so run always returns. False
// when no such window came up.
template <typename Window>
bool whileModal(const std::function<void()> &run, const std::function<void(Window &)> &act = {})
{
    ModalScript script;
    script.then<Window>([&act](Window &window) {
        const QPointer<Window> open(&window);
        if (act) {
            act(window);
        }
        if (open && open->isVisible()) {
            ModalScript::dismiss(*open);
        }
    });
    run();
    return script.done();
}
