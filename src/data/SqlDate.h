#pragma once

#include <QDate>
#include <QVariant>

/// A date column's value as QVariant::toDate reads it (an invalid date when it is none),
/// the "YYYY-MM-DD" text SQLite keeps read directly: the lists and the coverage read
/// thousands of them at a time.
QDate sqlDate(const QVariant &value);
