#pragma once

#include <QString>

// Plays a WAV file and returns at once. A new sound stops the one still playing; a missing or
// unplayable file gives silence. Never shows anything.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &fileName) = 0;
};
