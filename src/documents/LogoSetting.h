#pragma once

#include <QString>

/// The logo of the report page: configuration record 1 (`switch` on when a logo is used,
/// `testo` the picture). The record keeps one form, the full path of the picture, so the
/// logo chosen in the logo window is the one found at the next start.
namespace LogoSetting {

/// The text the record stores for a chosen picture: its full, clean path.
QString stored(const QString &chosenFile);

/// The picture a stored text names: a full path as it is; a bare name (as older records
/// hold it) inside the program's "logo" folder `logoFolder`. Empty for an empty text and
/// for "none", the text of "NO LOGO".
QString resolve(const QString &storedText, const QString &logoFolder);

/// The text "NO LOGO" stores.
inline QString none()
{
    return QStringLiteral("none");
}

} // namespace LogoSetting
