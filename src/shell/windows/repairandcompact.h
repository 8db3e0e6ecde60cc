#pragma once

class QWidget;
class Session;

// The repair-and-compact command. Closes the catalog, repairs the file in place, compacts it into
// newbase.mdb in the program's folder, puts the compacted copy in the place of the catalog and
// opens it again, writing its progress into the status bar. A step that fails stops the run with a
// message naming the step and the system's text; the catalog is then opened again as it was.
// Does nothing while the catalog holds no disk.
void RepairAndCompact(Session &session, QWidget *parent);
