#pragma once

#include <QStringList>

class Catalog;

// voldex-cli's dat command, its arguments after "dat":
//   dat import FILE...   each DAT file (Logiqx XML or ClrMamePro text) made a set of the catalog,
//                        replacing the set of its name; a line "ID<TAB>name<TAB>version<TAB>roms"
//                        each. A file refused is named with the line and why, nothing of it kept.
//   dat sets             the sets held, a line each as import writes it.
//   dat audit SET        the set (its ID or exact name) held against the catalog's files:
//                        "Have<TAB>n", "Bad dumps<TAB>n", "Missing<TAB>n", then a line
//                        "missing<TAB>game<TAB>rom<TAB>size" for each rom no file matches.
// Returns the exit status; errors go to standard error.
int runDatCommand(Catalog &catalog, const QStringList &arguments);
