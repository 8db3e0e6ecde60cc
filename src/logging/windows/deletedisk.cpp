#include "logging/windows/deletedisk.h"

#include "logging/diskdelete.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

void DeleteCurrentDisk(Session &session, QWidget * /*parent*/)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    const DiskRecord disk = session.DiskData.current();
    const QString question = deleteDiskQuestion(disk.DiskName);
    session.PlayEventSound(SoundEvent::DeleteDisk);
    MessageBox &messages = session.services.messages;
    if (messages.show(question, int(MessageBox::Exclamation) | int(MessageBox::OkCancel), QStringLiteral("Confirm")) !=
        MessageBox::Ok) {
        return;
    }

    WaitCursor hourglass;
    // A note the engine refuses to save stays pending, and nothing is deleted.
    if (!session.DiskData.updateRecord() || !session.FileData.updateRecord()) {
        return;
    }
    if (!removeDiskFromCatalog(*session.catalog(), messages, disk.ID)) {
        return;
    }
    // The file view, still on the deleted disk, empties; the disk view then moves to its first disk
    // and the file view follows, unless no disk is left.
    session.FileData.refresh();
    session.DiskData.refresh();
}
