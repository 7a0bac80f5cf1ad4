#pragma once

#include <QString>

class SecretStore;
class QSqlDatabase;

/// The Millewin database account from which the default connection string is built: the
/// user id in the service table `millewin`, the password in the user's secret store (a
/// service database shared by the practice never holds it in clear).
struct MillewinAccount {
    QString userid;
    QString password;

    /// The account: the user id of the table's first record, the password of the secret
    /// store, or (an older service database) of the table itself.
    static MillewinAccount read(const QSqlDatabase &service, SecretStore &secrets, QString *error = nullptr);
    /// Replaces the account: the user id into the table's first record (whose password
    /// is cleared), the password into the secret store.
    static bool write(const QSqlDatabase &service, SecretStore &secrets, const MillewinAccount &account,
                      QString *error = nullptr);

    /// The secret store's key of the password.
    static QString secretKey();

    /// What became of a password an older service database holds in clear.
    enum class Move { Nothing, Moved, Failed };
    /// Moves that password into the secret store (unless the store holds one already)
    /// and clears it from the table; where the store refuses it, it stays.
    static Move moveTablePassword(const QSqlDatabase &service, SecretStore &secrets,
                                  QString *error = nullptr);
};
