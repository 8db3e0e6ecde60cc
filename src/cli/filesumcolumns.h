#pragma once

#include "cli/clioutput.h"

class FileView;

// The files' listing with three columns more, "CRC32", "MD5" and "SHA1", each row's sums as its
// file's row holds them (empty where they were not taken).
Table withFileSums(Table table, const FileView &view);
