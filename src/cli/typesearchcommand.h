#pragma once

#include "cli/clioutput.h"

class Catalog;

// voldex-cli search --type MIME: the files of that type, in the columns of a search's results
// (Name, Where, Disk or archive, Disk ID). Exit status 1, as a search, when none is.
int printTypeSearch(const Catalog &catalog, const QString &mime, ListingFormat format);
