#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct MillewinState;

/// The check behind the Millewin login window `frm_mw_access`: Millewin's users and
/// their passwords in its `users` table.
class MillewinLogin {
public:
    explicit MillewinLogin(MillewinState &state) : m_state(state) {}

    /// What an attempt came to.
    enum class Result {
        LoggedIn,      ///< the password is the user's: `mw_login_ok` is set
        Wrong,         ///< not the user's password: try again
        WrongAndClose, ///< not the user's password, and too many wrong ones in this run
        Failed,        ///< the statement failed (see `error`)
    };

    /// The names of the users who may log in, most recent access first, without
    /// "AMMINISTRATORE"; nothing (and `error`) when they cannot be read. Opens the
    /// connection again when it was closed.
    std::optional<QStringList> users(QString *error = nullptr);

    /// Checks `typed` (trimmed and in capitals) against the password of `user` alone.
    Result submit(const QString &user, const QString &typed, QString *error = nullptr);

    /// `mw_login_ok`.
    bool loggedIn() const;

    /// Wrong passwords tolerated in a run before each further one closes the window.
    static constexpr int kTolerated = 3;

private:
    MillewinState &m_state;
};
