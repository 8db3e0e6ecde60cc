#pragma once

#include "cli/clioutput.h"

class FileView;

// The files' listing with columns more, each row's as its file's row holds them (empty where
// they were not taken): with sums "CRC32", "MD5" and "SHA1", with types "MIME Type" and "Type".
Table withFileIdentity(Table table, const FileView &view, bool sums, bool types);
