#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

/// `velk-cli reset-password --home DIR --user N`: the administrator's recovery of a user
/// whose password the settings have lost. The data folder forgets that the user has a
/// password (PasswordMarks), so that the next start asks for a new one; it needs write
/// access to the data folder, and it is logged.
QString resetPasswordCommandUsage();
/// Exit status: 0 done, 1 refused (the reason on standard error), 2 bad arguments.
int runResetPasswordCommand(const QStringList &args, QTextStream &out, QTextStream &err);
