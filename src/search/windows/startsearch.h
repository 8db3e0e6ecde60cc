#pragma once

class QWidget;
class Session;

// The search command: asks whether to continue the last search or start a new one, runs it and
// shows its results window, from which the user goes to a hit or back to the disk of before.
// Does nothing while the catalog holds no disk.
void StartSearch(Session &session, QWidget *parent);
