#pragma once

#include "platform/launcher.h"

// Starts programs with QProcess, detached: they outlive Voldex and are never waited for.
class QtLauncher final : public Launcher
{
public:
    bool start(const QString &commandLine) override;
};
