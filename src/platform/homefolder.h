#pragma once

#include <QString>

// The user's home folder: $HOME's bytes in the program's text form, or Qt's idea of it when unset.
QString userHome();

// The program's own folder: it holds voldex.ini, the default catalog and the temporary files of
// compaction. $VOLDEX_HOME when set and not empty, otherwise $XDG_DATA_HOME/voldex when that is an
// absolute path, otherwise ~/.local/share/voldex.
QString homeFolder();

// Creates the home folder (and its parents) when it does not exist yet.
bool ensureHomeFolder(const QString &folder, QString *error);
