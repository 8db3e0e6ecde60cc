#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class Medium;

// Drives 1 (A:) and 2 (B:): which of them holds a diskette, the drive's type, the diskette's free
// space and its contents. The status codes are those of the system-information functions the
// catalogue was built around.
class Drives
{
public:
    enum Status : int { Done = 0, NotReady = -1, InvalidFreeSpaceParameter = -2, InvalidTypeParameter = -3 };

    virtual ~Drives() = default;

    // Done with freeKB set; NotReady when the drive does not answer (no diskette, not mounted);
    // InvalidFreeSpaceParameter for a drive other than 1 or 2.
    virtual int GetFreeDiskSpaceKB(int drive, qint64 &freeKB) = 0;
    // Done with type set to a drive type code (1 360 KB, 2 1.2 MB, 3 720 KB, 4 1.44 MB, 6 2.88 MB,
    // 0 or another code for none of these); InvalidTypeParameter for a drive other than 1 or 2; any
    // other status when the type cannot be told.
    virtual int GetFloppyDriveType(int drive, qint16 &type) = 0;
    // What the drive holds now. Throws MediumError, with the system's text, when it holds nothing.
    virtual std::unique_ptr<Medium> medium(int drive) = 0;
};

// "A:\" for drive 1, "B:\" for drive 2: the root the catalog records a drive's files under.
QString driveRoot(int drive);

// A file the catalog records, by its folder ("A:\GAMES\") and its name ("DOOM.ZIP"), taken apart:
// the drive and the path on its medium ("GAMES/DOOM.ZIP"). A backslash that starts an escape of
// nameFromNative belongs to a name; every other backslash separates folders. The two are taken
// separately because a name's escape may follow a separator ("A:\GAMES\" and "\xab.ZIP" against
// "A:\" and "GAMES\xab.ZIP"). Nothing for a folder that does not start with "A:\" or "B:\".
struct DrivePath
{
    int drive = 0;
    QString path;
};
std::optional<DrivePath> splitDrivePath(const QString &folderPath, const QString &fileName);

// The drive type code of a medium of that many bytes: up to 360 KB 1, 720 KB 3, 1.2 MB 2,
// 1.44 MB 4, 2.88 MB 6, anything larger 0.
qint16 driveTypeForSize(qint64 bytes);
