#pragma once

#include <QString>

class CuePlayer;
class PasswordStore;
class Prompter;

/// What the password window `setpwd` does with each "OK" (or Enter): checks the
/// password at start-up, changes it from the menu, or sets a first one. The window
/// shows `instruction()`, hands every typed text to `submit()` and empties its box
/// afterwards; it closes as soon as `submit()` says anything but Stay.
class PasswordCheck {
public:
    enum class Purpose {
        StartUp, ///< let the user in (or, without a password, make him set one)
        Change,  ///< the menu command: the current password first, then a new one
    };
    enum class Outcome {
        Stay,       ///< the window stays open
        Accepted,   ///< the password was accepted (or a new one stored): close
        Closed,     ///< close without anything accepted or stored
        EndProgram, ///< the program ends
    };

    /// `user` is the user number (0 with one user only).
    PasswordCheck(PasswordStore &store, Prompter &prompter, int user, Purpose purpose,
                  CuePlayer *cues = nullptr);

    /// The window has opened: the attempts start again at 3, and the start-up and
    /// change checks play their cue.
    void opened();

    /// The line above the password box.
    QString instruction() const;
    /// True while a new password is being typed (no attempts are counted).
    bool typingNewPassword() const { return m_stage != Stage::Current; }
    int attemptsLeft() const { return m_attempts; }
    Purpose purpose() const { return m_purpose; }

    /// "OK" or Enter with the text of the box.
    Outcome submit(const QString &typed);
    /// "ESCI": the program ends, from the menu too.
    Outcome exit() const { return Outcome::EndProgram; }

private:
    enum class Stage { Current, NewFirst, NewConfirm };

    Outcome checkCurrent(const QString &text);
    Outcome newFirst(const QString &text);
    Outcome newConfirm(const QString &text);

    PasswordStore &m_store;
    Prompter &m_prompter;
    CuePlayer *m_cues;
    int m_user;
    Purpose m_purpose;
    Stage m_stage;
    int m_attempts = 3;
    QString m_pending; ///< the new password typed once, until it is typed again
};
