#pragma once

#include "search/searchhits.h"

#include <QString>

#include <vector>

// A hit as the results list shows it: the name filled with spaces to 12 characters (a longer
// name is left whole), TAB, "on disk " or "in file ", TAB, the disk's or the archive's name:
// "README.TXT  \ton disk \tGames 1".
QString resultLine(const SearchHit &hit);

// The hits' numbers in the order of their lines: by the whole text of the lines, ascending,
// ignoring letter case; of two lines that differ only in case, the one found first comes first.
// A long list is sorted on a few threads side by side.
std::vector<quint32> lineOrder(const SearchHits &hits);
