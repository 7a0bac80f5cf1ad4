#pragma once

#include <QString>

/// The boxes of the indications window, for the focus after a refused save.
enum class IndicationField { None, Name, Min, Target, Max };

/// The verdict on an indication about to be saved.
struct IndicationCheck {
    bool ok = true;
    QString message;
    IndicationField focus = IndicationField::None;
};

namespace IndicationRules {

/// Checks an indication as typed, rule by rule in the order the doctor sees them; an
/// empty box counts as 0 and either decimal separator is accepted. Ranges are compared
/// in hundredths, so 1.8 to 2.3 is a range of exactly 0.5.
IndicationCheck check(const QString &name, const QString &min, const QString &target,
                      const QString &max);

/// The value of a range box in hundredths of INR (empty or malformed text counts as 0).
int hundredths(const QString &text);

/// One press of an arrow beside a range box: a value below 1 first becomes 1.5, then it
/// moves by 0.1 within 1.5 to 4.5. Returns the new text ("#0.0#").
QString step(const QString &text, bool up, QChar separator = QLatin1Char(','));

} // namespace IndicationRules
