#pragma once

/// Plays the program's short sound cues 0 to 6 (best effort, never an error).
class CuePlayer {
public:
    virtual ~CuePlayer() = default;
    virtual void play(int cue) = 0;
    /// Sounds on or off; a player that is off plays nothing.
    virtual void setEnabled(bool) {}
};

/// A player that plays nothing (command line, tests).
class SilentCuePlayer : public CuePlayer {
public:
    void play(int) override {}
};
