/*
 * Translates a numeric message code into a QMessageBox and the pressed button back into an Answer.
 * The code packs separate choices into one number: an icon, a set of buttons and a flag for the
 * default button.
 */
#include "platform/qt/qtmessagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconFor(int code)
{
    // The mask drops the button and default bits, which would otherwise keep the cases from
    // matching.
    switch (code & 0x70) {
    case MessageBox::Stop:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    case MessageBox::Exclamation:
        return QMessageBox::Warning;
    case MessageBox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBox::Answer QtMessageBox::show(const QString &text, int code, const QString &title)
{
    QMessageBox box(iconFor(code), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    // The low three bits choose the buttons; a value not handled here gets a lone OK.
    switch (code & 0x7) {
    case OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(code & SecondDefault ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    case YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(code & SecondDefault ? QMessageBox::No : QMessageBox::Yes);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // The box waits for the user: the hourglass of the work that shows it would say otherwise.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) {
        // Override cursors form a stack, so this must be paired with the restore below to bring
        // the hourglass back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    const int answer = box.exec();
    if (waiting) {
        QApplication::restoreOverrideCursor();
    }
    // Closing the box without a button counts as Cancel or No where the box has one, otherwise as
    // OK.
    switch (answer) {
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Ok;
    }
}
