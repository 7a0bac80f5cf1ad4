#pragma once

#include "CuePlayer.h"

#include <QObject>
#include <QString>
#include <array>

class QSoundEffect;

/// Plays the seven wave cues from the program's "sounds" folder while sounds are on.
/// No audio device, or a missing file, is not an error: the cue is simply silent.
class SoundCuePlayer : public QObject, public CuePlayer {
    Q_OBJECT
public:
    explicit SoundCuePlayer(const QString &soundFolder, QObject *parent = nullptr);
    void setEnabled(bool on) override { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void play(int cue) override;
    /// How many cues were asked for while sounds were on (tests read it).
    int played() const { return m_played; }

private:
    QString m_folder;
    std::array<QSoundEffect *, 7> m_effects{};
    bool m_enabled = true;
    int m_played = 0;
};
