#pragma once

class Session;

// A press on a column heading of the disk grid or the file grid; columns count from 1.

// Saves the disk note being typed, then orders the disks by the column (Disk Title, Format,
// Capacity, Space Available largest first) and makes the first disk current, which re-fills the
// file view. Any other column leaves the disk view as it is.
void clickDiskHeading(Session &session, int column);
// Makes the column the FileSortColumn and re-fills the file view in its order.
void clickFileHeading(Session &session, int column);
