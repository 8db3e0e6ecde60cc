#pragma once

#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/screeninfo.h"
#include "platform/services.h"
#include "platform/soundplayer.h"
#include "support/recordingprinter.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"

#include <QStringList>

// Records every file it is asked to play.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString &fileName) override { played.append(fileName); }
    QStringList played;
};

// Records every command line it is asked to start and answers with `result`.
class RecordingLauncher final : public Launcher
{
public:
    bool start(const QString &commandLine) override
    {
        started.append(commandLine);
        return result;
    }
    QStringList started;
    bool result = true;
};

class FixedScreen final : public ScreenInfo
{
public:
    QSize pixelSize() const override { return size; }
    qreal logicalDpi() const override { return 96.0; }
    QSize size{1024, 768};
};

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(1998, 3, 3), QTime(10, 0)};
};

// A full set of stand-ins, ready to hand to a Session.
struct StandIns
{
    ScriptedMessageBox messages;
    RecordingSoundPlayer sound;
    FixedScreen screen;
    FixedClock clock;
    RecordingPrintTarget printer;
    RecordingLauncher launcher;
    ScriptedDrives drives;
    Services services{messages, sound, screen, clock, printer, launcher, drives};
};

// The stand-ins' services with one of them replaced by the test's own.
inline Services replacing(const Services &s, MessageBox &messages)
{
    return {messages, s.sound, s.screen, s.clock, s.printer, s.launcher, s.drives};
}

inline Services replacing(const Services &s, PrintTarget &printer)
{
    return {s.messages, s.sound, s.screen, s.clock, printer, s.launcher, s.drives};
}

inline Services replacing(const Services &s, Launcher &launcher)
{
    return {s.messages, s.sound, s.screen, s.clock, s.printer, launcher, s.drives};
}

inline Services replacing(const Services &s, Drives &drives)
{
    return {s.messages, s.sound, s.screen, s.clock, s.printer, s.launcher, drives};
}
