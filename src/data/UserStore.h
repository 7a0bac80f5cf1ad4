#pragma once

#include <QStringList>

class ServiceDb;

/// The names of the (up to three) doctors who use this installation, kept in the
/// service database so that every workstation sharing it shows the same names. A name
/// keeps its number: user 2's password stays user 2's when user 1 changes name.
class UserStore {
public:
    static constexpr int MaxUsers = 3;
    static constexpr int MaxNameLength = 60;

    explicit UserStore(ServiceDb &service) : m_service(service) {}

    /// Three names in user order; an empty name is a user that does not exist.
    QStringList names() const;
    /// True when at least one user is named.
    bool anyNamed() const;
    /// The first named user (the doctor who signs when nobody chose another), or empty.
    QString firstName() const;
    /// Replaces the three names in one transaction (each trimmed and cut to
    /// MaxNameLength); false, with the reason, when the database refused.
    bool setNames(const QStringList &names, QString *error = nullptr);

    /// How many of the names are not empty.
    static int count(const QStringList &names);

private:
    ServiceDb &m_service;
};
