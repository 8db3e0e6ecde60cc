#include "platform/qt/qtsoundplayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer()
    : m_effect(std::make_unique<QSoundEffect>())
{}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString &fileName)
{
    m_effect->stop();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        return;
    }
    // Loading is asynchronous; QSoundEffect starts playing once the file has loaded and stays
    // silent if it cannot be decoded.
    m_effect->setSource(QUrl::fromLocalFile(fileName));
    m_effect->play();
}
