#pragma once

#include <QStringList>

// The exit statuses of voldex-cli.
// 130 is a shell's status for a program ended by Ctrl+C (128 + SIGINT); voldex-cli stops itself
// so, its changes undone.
enum CliStatus : int { CliDone = 0, CliFailed = 1, CliUsage = 2, CliInterrupted = 130 };

// Runs one voldex-cli command line (arguments[0] the program, as argumentsFromNative gives them:
// QCoreApplication::arguments() would turn bytes that are not UTF-8 into U+FFFD) on the
// catalog of the home folder, or the one --catalog names, and returns its exit status. Needs a
// QCoreApplication.
int runCli(const QStringList &arguments);
