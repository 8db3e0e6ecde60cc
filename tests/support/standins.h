#pragma once

#include "clock.h"
#include "screeninfo.h"
#include "scripteddrives.h"
#include "scriptedmessagebox.h"
#include "services.h"
#include "soundplayer.h"

#include <QStringList>

// Records every file it is asked to play.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString &fileName) override { played.append(fileName); }
    QStringList played;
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
    ScriptedDrives drives;
    Services services{messages, sound, screen, clock, drives};
};
