/*
 * Hands the configured command line to the launcher and reports a failed start; the sound is
 * requested first, so it does not depend on the outcome.
 */
#include "shell/filemanager.h"

#include "platform/eventsounds.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "shell/session.h"

void StartFileManager(Session &session, QWidget * /*parent*/)
{
    session.PlayEventSound(SoundEvent::CallFM);
    if (!session.services.launcher.start(session.settings.FileManagerPath)) {
        session.services.messages.show(QStringLiteral("Error starting your file manager!"), MessageBox::Stop,
                                       QStringLiteral("Warning!"));
    }
}
