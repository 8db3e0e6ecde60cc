#include "listings/windows/printlistings.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "listings/windows/listsel.h"
#include "platform/messagebox.h"
#include "platform/printtarget.h"
#include "platform/qt/centerform.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

namespace {

ListingPages listingFor(const Session &session, Listing choice)
{
    switch (choice) {
    case Listing::DisketteCatalog:
        return disketteCatalogListing(session.catalog()->disks(DiskOrder::DiskName));
    case Listing::CurrentDiskFiles: {
        // The file view's rows as the grid shows them; reading them leaves its current row alone.
        QList<FileRecord> files;
        for (int row = 0; row < session.FileData.rowCount(); ++row) {
            files.append(session.FileData.at(row));
        }
        return diskFilesListing(session.DiskData.current().DiskName, files);
    }
    case Listing::CurrentZipFiles:
        break;
    }
    const FileRecord &archive = session.FileData.current();
    return zipFilesListing(archive.FileName, zipEntriesOf(*session.catalog(), archive.FileID));
}

} // namespace

void PrintListings(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    Listing choice;
    {
        ListSel dialog(session.zipLightOn(), parent);
        CenterForm(&dialog, session.services.screen);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        choice = dialog.chosen();
    }
    ListingPages listing;
    try {
        listing = listingFor(session, choice);
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return;
    }
    const std::unique_ptr<PrintPage> page = session.services.printer.selectPrinter();
    if (!page) {
        return;
    }
    const WaitCursor hourglass;
    printListing(listing, *page);
}
