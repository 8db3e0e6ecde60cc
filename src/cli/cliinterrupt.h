#pragma once

#include <QtGlobal>

// Ctrl+C during a command that changes the catalog or writes a file: the signal only raises a
// flag, which the command's progress reads at its next step, so that the command stops there and
// its transaction is undone (exit status 130). A second Ctrl+C ends the program at once, as a
// program without this watch would be ended (the catalog is whole either way).
class InterruptWatch final
{
    Q_DISABLE_COPY_MOVE(InterruptWatch)

public:
    InterruptWatch();
    ~InterruptWatch();
};

// Whether Ctrl+C was pressed while an InterruptWatch was kept.
bool interrupted();
