#pragma once

#include <QDialog>

class Session;
struct ConfirmListNames;

// The update's confirmation window, "Update Confirmation": the names the catalog holds for the
// disk beside the names on the diskette now, those only the first holds marked "- " (removed),
// those only the second holds "+ " (added), under a line that counts them (confirmListMarks). Accept ends it accepted;
// Cancel, or closing the window any other way, rejected. Every showing plays ConfirmUpdate.
class ConfirmLists final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmLists)

public:
    ConfirmLists(Session &session, const ConfirmListNames &names, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Session &m_session;
};

// The update command: asks for the named disk's diskette, asks again when the diskette in the
// drive is another than the disk recorded (confirmDiskette), shows the confirmation window and, on
// Accept, reads the diskette again into the disk's rows and measures its free space. Returns
// when the command ends; the views then show the disk and its rows, and an update that went
// through leaves its report open beside them (UpdateReportWindow, not modal).
void UpdateCurrentDisk(Session &session, QWidget *parent);
