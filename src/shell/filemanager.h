#pragma once

class QWidget;
class Session;

// The file-manager command: plays CallFM, then starts FileManagerPath as a command line and
// leaves the program to run on its own. When nothing could be started (an empty line too),
// "Error starting your file manager!" is shown. The parent is unused: the command opens no
// window of its own.
void StartFileManager(Session &session, QWidget *parent);
