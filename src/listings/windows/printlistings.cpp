/*
 * Takes the print command through its steps: the choice of a listing, its CatalogListing, the
 * printer, the printing. The listing is built before the printer is asked for, so a catalog
 * failure ends the command without that question. Cancelling the choice or getting no page ends it
 * without a message.
 */
#include "listings/windows/printlistings.h"

#include "catalog/catalogerror.h"
#include "listings/windows/listsel.h"
#include "platform/messagebox.h"
#include "platform/printtarget.h"
#include "platform/qt/centerform.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

#include <optional>

namespace {

// The chosen listing of the current disk and file, the files in the file grid's order.
ListingRequest requestFor(const Session &session, Listing choice)
{
    // The last value, archiveFileId, stays 0 unless the ZIP listing is chosen.
    ListingRequest request{choice, session.DiskData.current().ID, session.FileData.order(), 0};
    if (choice == Listing::CurrentZipFiles) {
        request.archiveFileId = session.FileData.current().FileID;
    }
    return request;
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
    // Empty at first, so that the listing can be built inside the try block and still be printed
    // after it.
    std::optional<CatalogListing> listing;
    try {
        listing.emplace(*session.catalog(), requestFor(session, choice));
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return;
    }
    const std::unique_ptr<PrintPage> page = session.services.printer.selectPrinter();
    if (!page) {
        return;
    }
    ListingOutcome outcome;
    {
        const WaitCursor hourglass;
        outcome = listing->print(*page);
    }
    if (!outcome.failure.isEmpty()) {
        showFailure(session.services.messages, outcome.failure);
    }
}
