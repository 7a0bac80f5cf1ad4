#include "SoundCuePlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

SoundCuePlayer::SoundCuePlayer(const QString &soundFolder, QObject *parent)
    : QObject(parent), m_folder(soundFolder)
{
}

void SoundCuePlayer::play(int cue)
{
    if (!m_enabled || cue < 0 || cue > 6)
        return;
    ++m_played;
    if (qEnvironmentVariableIsSet("VELK_NO_AUDIO"))
        return;
    QSoundEffect *&effect = m_effects[size_t(cue)];
    if (!effect) {
        const QString file = QStringLiteral("%1/cue%2.wav").arg(m_folder).arg(cue);
        if (!QFileInfo::exists(file))
            return;
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(file));
    }
    effect->play();
    // Let the window repaint while the cue starts, as the doctor expects no pause.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
