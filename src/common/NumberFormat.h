#pragma once

#include <QChar>
#include <QString>
#include <optional>

/// Number formatting and parsing as the program shows numbers to the doctor.
///
/// Patterns: "0" a digit always shown, "#" a digit shown only when significant, "."
/// stands for the decimal separator, "%" multiplies by 100 and appends the percent
/// sign, any other character is copied. A pattern with no mandatory digit before the
/// separator shows no leading zero (",45"); one with no digit shown after it keeps the
/// separator for whole numbers ("32,").
namespace NumberFormat {

/// Formats a value with a pattern, using `separator` as the decimal separator.
QString pattern(double value, const QString &pattern, QChar separator = QLatin1Char(','));

/// The same for a single-precision value: it is read with its own seven significant
/// digits first, so 0.45f formats as 0.45 and not as 0.4499999.
QString pattern(float value, const QString &pattern, QChar separator = QLatin1Char(','));

/// The shortest general form of a single-precision value (at most seven significant
/// digits), e.g. 2.5f -> "2,5", 35.0f -> "35", 0.1f -> "0,1".
QString general(float value, QChar separator = QLatin1Char(','));

/// The shortest general form of a double (at most fifteen significant digits).
QString generalDouble(double value, QChar separator = QLatin1Char(','));

/// Parses a number typed by the user; accepts both "," and "." as the decimal
/// separator and surrounding spaces. Returns nothing for empty or malformed text.
std::optional<double> parse(const QString &text);

/// Like `parse`, but empty or malformed text (or a lone separator) counts as 0.
double parseOrZero(const QString &text);

} // namespace NumberFormat
