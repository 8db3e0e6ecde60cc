#pragma once

#include "platform/medium.h"

#include <QString>

class Drives;
struct DiskRecord;
struct LoggingContext;

// What the medium in the drive says of itself; nothing when the drive holds none.
VolumeIdentity identityInDrive(Drives &drives, int drive);

// What the disk recorded of its diskette.
VolumeIdentity recordedIdentity(const DiskRecord &disk);

// Why the diskette in the drive is not the disk's: "The diskette in A: is 'GAMES2' (1A2B-3C4D), not
// 'GAMES1' (5E6F-7A8B)." (a side without a serial without the parentheses). Serial numbers decide
// when both sides have one, labels otherwise; letter case counts for neither. A diskette that
// tells nothing of itself is not taken for a disk that recorded a label or serial: "The diskette
// in A: has no label and no serial number; the disk's is 'GAMES1' (5E6F-7A8B)." Empty when they
// are the same, and when the disk recorded nothing, as then nothing can be told.
QString otherDisketteText(const DiskRecord &disk, const VolumeIdentity &inDrive, int drive);

// Before an update of the disk from the drive: when the diskette there is another, asks whether to
// update anyway (Yes or No, No the default). False when the answer is No.
bool confirmDiskette(LoggingContext &context, const DiskRecord &disk, int drive);
