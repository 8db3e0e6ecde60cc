#include "filemanager.h"

#include "eventsounds.h"
#include "launcher.h"
#include "messagebox.h"
#include "session.h"

void StartFileManager(Session &session, QWidget * /*parent*/)
{
    session.PlayEventSound(SoundEvent::CallFM);
    if (!session.services.launcher.start(session.FileManagerPath)) {
        session.services.messages.show(QStringLiteral("Error starting your file manager!"), MessageBox::Stop,
                                       QStringLiteral("Warning!"));
    }
}
