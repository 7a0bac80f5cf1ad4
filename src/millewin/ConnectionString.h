#pragma once

#include <QList>
#include <QString>

/// The Millewin connection strings: the built-in modes, the default built from the
/// database account, and their translation to what the ODBC driver manager takes.
namespace ConnectionString {

/// One of the built-in connection modes of the "Allacciamento Mw" menu.
struct Mode {
    QString caption;    ///< the menu item
    QString objectName; ///< the menu item's object name
    QString connect;    ///< the string written to "mw_connect"
    QString name;       ///< the mode name written to "millemode"
    QString message;    ///< the first line of the message after the choice
};

/// "Connessione ODBC mille", "Connessione ODBC mille7", "PostGres".
const QList<Mode> &modes();

/// The string built from the account of the service table `millewin`.
QString fromAccount(const QString &userid, const QString &password);

/// The string the ODBC driver manager takes: the OLE DB form
/// ("Provider=MSDASQL;Password=…;User ID=…;Data Source=…") becomes "DSN=…;UID=…;PWD=…;";
/// any other string passes through unchanged.
QString toOdbc(const QString &connect);

/// What Qt's ODBC driver takes as the database name for an ODBC string: it puts "DSN="
/// before any name that does not carry a driver or a server, so the data source's name
/// comes first without its key.
QString qtDatabaseName(const QString &odbc);

/// The same string with the value of its password part ("Password", "PWD") replaced by
/// a mask, for the screen and the log.
QString masked(const QString &connect);

/// The mask `masked` puts in place of a password.
QString mask();

/// `typed` as it was meant: where it still shows the mask as its password, the
/// password of `original` takes its place.
QString unmasked(const QString &typed, const QString &original);

/// The password of a string ("Password" or "PWD"), empty when none.
QString password(const QString &connect);

/// The same string with the value of its password part emptied ("PWD=;"): what the
/// settings keep, the password itself going to the secret store.
QString withoutPassword(const QString &connect);
/// The same string with `password` as the value of its (empty) password part; a string
/// without a password part is returned unchanged.
QString withPassword(const QString &connect, const QString &password);
/// True when the string has a password part ("Password" or "PWD"), empty or not.
bool hasPasswordPart(const QString &connect);

/// The data source named by a string ("Data Source" or "DSN"), empty when none.
QString dataSource(const QString &connect);

} // namespace ConnectionString
