/*
 * Builds the context a logging command runs in, and brings both views to a disk after the command.
 */
#include "logging/windows/sessionlogging.h"

#include "logging/windows/progresswindow.h"
#include "shell/session.h"

LoggingContext loggingContext(Session &session, ProgressWindow &window)
{
    return loggingContext(session, window, session.services.drives);
}

LoggingContext loggingContext(Session &session, ProgressWindow &window, Drives &drives)
{
    Q_ASSERT(session.catalog());
    // The sound callback holds a reference to the session, so the context must not outlive it.
    return {*session.catalog(), drives, window.messages(),
            [&session](SoundEvent event) { session.PlayEventSound(event); }, window.progress()};
}

void showDisk(Session &session, qint64 diskId, FileOrder fileOrder)
{
    session.DiskData.refresh();
    // Sought by ID, as a refresh can change row numbers.
    for (int row = 0; row < session.DiskData.rowCount(); ++row) {
        if (session.DiskData.at(row).ID == diskId) {
            session.DiskData.setCurrentRow(row);
            break;
        }
    }
    session.FileData.setSource(diskId, fileOrder);
    session.FileData.refresh();
}
