#pragma once

class QObject;

/// Loads Qt's own Italian texts (Debian's qt6-translations-l10n), so that the file,
/// print and colour dialogs and the message-box buttons speak the program's language;
/// false when they are not installed (Qt's English stays).
bool loadQtTranslations(QObject *owner);
