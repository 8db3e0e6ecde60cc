#pragma once

#include "platform/soundplayer.h"

#include <QUrl>

#include <memory>

class QSoundEffect;

// Plays WAV files with QSoundEffect. One effect is kept, so a new sound cuts off the last one.
class QtSoundPlayer final : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString &fileName) override;

    // The file handed to the effect by the last play, empty when that file was refused.
    QUrl source() const;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
