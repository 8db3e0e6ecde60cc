#pragma once

#include "platform/messagebox.h"

#include <QList>
#include <QQueue>
#include <QTest>

// Answers message boxes from a queue and records every box shown. A box with no answer queued
// fails the running test and is answered with Cancel, so a test never hangs on it.
class ScriptedMessageBox final : public MessageBox
{
public:
    struct Shown
    {
        QString text;
        int code;
        QString title;

        bool operator==(const Shown &) const = default;
        friend char *toString(const Shown &shown)
        {
            return QTest::toString(QStringLiteral("\"%1\" %2 \"%3\"").arg(shown.text).arg(shown.code).arg(shown.title));
        }
    };

    void expect(Answer answer) { m_answers.enqueue(answer); }
    Answer show(const QString &text, int code, const QString &title) override;

    const QList<Shown> &shown() const { return m_shown; }
    bool allAnswered() const { return m_answers.isEmpty(); }

private:
    QQueue<Answer> m_answers;
    QList<Shown> m_shown;
};
