#pragma once

#include "search/catalogsearch.h"

#include <QString>

class Session;

// Moves the main window's views to a hit: its disk, then its file. A hit no longer in the
// catalog (or no longer in the views) is reported in a box titled caption; false then, and when
// the note being typed could not be saved.
bool moveViewsToHit(Session &session, const SearchHit &hit, const QString &caption);
