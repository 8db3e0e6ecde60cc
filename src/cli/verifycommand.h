#pragma once

struct DiskRecord;
struct LoggingContext;

// voldex-cli verify DISK: reads the diskette in the drive again and compares each file with the
// disk's rows (verifyDisk), writing nothing. A line "outcome<TAB>path<TAB>detail" for each file
// that is not unchanged, then a count of each outcome ("Unchanged<TAB>n", ...). Exit status 0
// when every file is unchanged, 1 otherwise.
int runVerifyCommand(LoggingContext &context, const DiskRecord &disk);
