#pragma once

#include <QString>

class ServiceDb;

/// Which users have an access password, kept in the data folder's service database: the
/// fact only, never the password nor its hash (those stay in the user's settings). A start
/// whose settings hold no valid hash for a user marked here asks for the administrator's
/// recovery instead of offering a new password: removing or choosing the settings file
/// must not be a way round the password.
class PasswordMarks {
public:
    explicit PasswordMarks(ServiceDb &service) : m_service(service) {}

    /// The mark of a user number (0, one user only, is user 1).
    bool isSet(int user) const;
    /// Records that the user has a password; false, with the reason, when it cannot.
    bool set(int user, QString *error = nullptr);
    /// Forgets it (the administrator's recovery): the next start asks for a new password.
    bool clear(int user, QString *error = nullptr);

private:
    ServiceDb &m_service;
};
