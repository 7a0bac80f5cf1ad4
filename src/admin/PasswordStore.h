#pragma once

#include <QString>

class ServiceDb;
class Settings;

/// The access passwords of the users, one per user in the per-user settings (section
/// "pw": user numbers 0 and 1 use "p1", 2 "p2", 3 "p3"). A password is kept only as its
/// Argon2id hash; it is compared and stored without surrounding blanks and is
/// case-sensitive. Nothing of a password is ever logged. With the data folder's service
/// database, storing a password also records there that the user has one (PasswordMarks).
class PasswordStore {
public:
    explicit PasswordStore(Settings &settings, ServiceDb *service = nullptr);

    /// The settings key of a user number.
    static QString keyFor(int user);

    /// True when the user has a password.
    bool hasPassword(int user) const;
    /// True when the settings hold a well-formed hash for the user (or a password as an
    /// older file kept it, which is hashed at the next check).
    bool hasValidHash(int user) const;
    /// True when `typed`, without surrounding blanks, is the user's password. A clear
    /// value left by an older settings file is checked once and replaced by its hash.
    bool verify(int user, const QString &typed);
    /// Stores the hash of `password` (without surrounding blanks) for the user; false,
    /// with the reason, when it could not be made or written.
    bool set(int user, const QString &password, QString *error = nullptr);
    /// Replaces every clear value of the three keys by its hash; the number replaced.
    int upgradeClearValues();

    /// The Argon2id hash of a password in libsodium's string form; empty on failure.
    static QString hash(const QString &password);
    /// True when a stored value is a hash (and not a password as an older file kept it).
    static bool isHash(const QString &stored);

private:
    bool store(int user, const QString &hashed, QString *error);

    Settings &m_settings;
    ServiceDb *m_service = nullptr;
};
