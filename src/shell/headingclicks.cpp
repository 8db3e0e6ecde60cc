/*
 * Turns a pressed heading into a sort order. Disk columns are translated here, while a file column
 * is stored unchanged and translated by the session when it re-fills the file view.
 */
#include "shell/headingclicks.h"

#include "shell/session.h"

#include <optional>

namespace {

std::optional<DiskOrder> diskOrderFor(int column)
{
    switch (column) {
    case 1:
        return DiskOrder::DiskName;
    case 2:
        return DiskOrder::Format;
    case 3:
        return DiskOrder::Capacity;
    case 4:
        return DiskOrder::SpaceAvailableDescending;
    default:
        return std::nullopt;
    }
}

} // namespace

void clickDiskHeading(Session &session, int column)
{
    // Saving precedes the column lookup, so a column without an order still saves the note.
    if (!session.DiskData.updateRecord()) {
        return;
    }
    const std::optional<DiskOrder> order = diskOrderFor(column);
    if (!order) {
        return;
    }
    session.DiskData.setOrder(*order);
    session.DiskData.refresh();
}

void clickFileHeading(Session &session, int column)
{
    session.FileSortColumn = static_cast<qint16>(column);
    session.RequeryFiles();
}
