/*
 * Records each box before looking for an answer, so an unexpected one is listed too; answers go
 * out in queued order.
 */
#include "support/scriptedmessagebox.h"

#include <QTest>

MessageBox::Answer ScriptedMessageBox::show(const QString &text, int code, const QString &title)
{
    m_shown.append({text, code, title});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box \"%1\": %2").arg(title, text)), __FILE__,
                     __LINE__);
        return Cancel;
    }
    return m_answers.dequeue();
}
