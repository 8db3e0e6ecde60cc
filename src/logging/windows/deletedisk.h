#pragma once

class QWidget;
class Session;

// The delete command: after the user's OK, removes the current disk and everything recorded for
// it; the disk view then shows its first disk.
void DeleteCurrentDisk(Session &session, QWidget *parent);
