#pragma once

#include <QString>

// Starts another program from a command line (the program, then its arguments; double quotes
// keep blanks inside one argument) and does not wait for it. No shell is involved, so the
// line's text never reaches a command interpreter.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // False when nothing could be started: an empty line, a missing or non-executable program.
    virtual bool start(const QString &commandLine) = 0;
};
