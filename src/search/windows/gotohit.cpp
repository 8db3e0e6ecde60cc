#include "search/windows/gotohit.h"

#include "catalog/catalogerror.h"
#include "logging/windows/zipform.h"
#include "platform/messagebox.h"
#include "shell/session.h"

bool moveViewsToHit(Session &session, const SearchHit &hit, const QString &caption)
{
    bool exists = false;
    try {
        exists = hitExists(*session.catalog(), hit);
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return false;
    }
    const auto gone = [&] {
        session.services.messages.show(QStringLiteral("This item is no longer in the catalog."),
                                       MessageBox::Information, caption);
        return false;
    };
    // The views may lack a row the catalog still holds (deleted and re-read since): the hit cannot
    // be shown then either.
    const int diskRow = session.DiskData.rowOf(hit.diskId);
    if (!exists || diskRow < 0) {
        return gone();
    }
    if (!session.DiskData.setCurrentRow(diskRow)) {
        return false; // the note being typed could not be saved, and the user was told
    }
    const int fileRow = session.FileData.rowOf(hit.fileId);
    if (fileRow < 0) {
        return gone();
    }
    return session.FileData.setCurrentRow(fileRow);
}
