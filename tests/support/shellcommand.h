#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Runs the command line with bash in the folder, with HOME there too (hfsutils keeps the volume
// it works on in $HOME), so that a fixture's command may chain tools and write any bytes
// ($'\x8E'). Its standard output; nothing, with a warning holding what it said, when it failed.
std::optional<QByteArray> runShell(const QString &command, const QString &folder);
