#pragma once

#include <QDate>
#include <QString>

/// The Italian tax code (codice fiscale) of a person: three letters of the surname,
/// three of the first name, the birth date and sex, the code of the birth town and a
/// check letter.
namespace TaxCode {

/// The 16-character code. `town` is the four-character code of the birth town
/// ("H501" for Roma); `variant` > 0 gives the omocode variants (the last `variant`
/// digits replaced by letters, as the registry does for two people who would
/// otherwise share a code).
QString compose(const QString &surname, const QString &name, const QDate &birth, bool female,
                const QString &town, int variant = 0);

/// The check letter of the first 15 characters.
QChar checkLetter(const QString &first15);

/// True for 16 characters of the right kinds in the right places (omocode letters
/// included), a real month letter and day, and the right check letter.
bool isWellFormed(const QString &code);

} // namespace TaxCode
