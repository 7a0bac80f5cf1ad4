#include "HeparinUpdate.h"

#include "HeparinCatalogue.h"
#include "MillewinDrugTable.h"
#include "Prompter.h"

#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Prontuario Eparine");

} // namespace

bool aggiorna_eparine(Prompter &prompter, HeparinCatalogue &catalogue, const MillewinDrugTable &millewin)
{
    if (millewin.connected() &&
        prompter.ask({QStringLiteral("Aggiornamento del prontuario non necessario in presenza di ©Millewin. "
                                     "Procedo comunque?"),
                      kTitle, PromptButtons::YesNoCancel, PromptIcon::Question}) != PromptAnswer::Yes)
        return false;

    const std::optional<QString> path =
        prompter.chooseFile(QStringLiteral("File di aggiornamento della tabella eparine"),
                            QStringLiteral("Tabella eparine (*.db *.sqlite *.csv);;Tutti i file (*)"), false);
    if (!path || path->isEmpty())
        return false;
    const QFileInfo info(*path);
    if (!info.isFile()) {
        prompter.inform(QStringLiteral("problemi con l'aggiornamento\nfile non trovato: ") + *path, kTitle,
                        PromptIcon::Warning);
        return false;
    }
    if (prompter.ask({QStringLiteral("Proseguo con aggiornamento tabella farmaci del ") +
                          info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                          QStringLiteral(" ?"),
                      kTitle, PromptButtons::YesNoCancel, PromptIcon::Question}) != PromptAnswer::Yes)
        return false;

    QList<HeparinProduct> products;
    QString error;
    if (!HeparinCatalogue::readUpdateFile(*path, products, &error) ||
        !catalogue.replaceAll(products, &error)) {
        prompter.inform(QStringLiteral("problemi con l'aggiornamento\n") + error, kTitle,
                        PromptIcon::Warning);
        return false;
    }
    prompter.inform(QStringLiteral("aggiornamento completato"), kTitle, PromptIcon::Information);
    return true;
}
