#pragma once

#include "platform/drives.h"

#include <QString>

#include <memory>

class Session;

// What an add reads: the drives as voldex.ini names them (the program's own choice between A: and
// B:), one drive alone, or a folder or image the user pointed at, read as drive A: for that add
// without writing voldex.ini.
struct MediumSource
{
    enum Kind { BothDrives, DriveA, DriveB, Path };

    Kind kind = BothDrives;
    QString path; // Path only
};

// Drives that read the source, in place of the session's; nullptr for BothDrives, which the
// session's own drives serve. Throws MediumError, naming the path, for a path no drive can read.
std::unique_ptr<Drives> drivesFor(const Session &session, const MediumSource &source);
