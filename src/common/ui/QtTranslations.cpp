#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool loadQtTranslations(QObject *owner)
{
    // Velk's own windows are Italian whatever the desktop's language: Qt's dialogs follow
    // them, not the desktop.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    bool loaded = false;
    for (const char *catalogue : {"qtbase", "qtmultimedia"}) {
        auto *translator = new QTranslator(owner);
        if (translator->load(italian, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = loaded || QLatin1String(catalogue) == QLatin1String("qtbase");
        } else {
            delete translator;
        }
    }
    return loaded;
}
