#pragma once

#include <QString>
#include <QVariant>

/// The body of an SQL string literal for `value`: null or empty gives empty text; every
/// "'" is doubled, and every "\" too when the text ends with one. The caller adds the
/// enclosing quotes. Velk itself binds its values; this serves texts that are stored
/// as literals elsewhere.
QString quota_apici(const QVariant &value);
