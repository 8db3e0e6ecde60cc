#pragma once

#include "platform/soundplayer.h"

#include <memory>

class QSoundEffect;

// Plays WAV files with QSoundEffect. One effect is kept, so a new sound cuts off the last one.
class QtSoundPlayer final : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString &fileName) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
