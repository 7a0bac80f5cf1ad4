#include "DoctorTag.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "Prompter.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace DoctorTag {

bool clearAll(ArchiveDb &archive, Prompter &prompter)
{
    if (prompter.ask({QStringLiteral("azzerare codice medico sui clienti presenti in archivio?"),
                      QStringLiteral("funzione speciale non documentata"), PromptButtons::YesNoCancel,
                      PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    QSqlDatabase db = archive.db();
    QString error;
    if (!db.transaction() ||
        !archive.database().exec(QStringLiteral("UPDATE clienti SET res_txt_1 = NULL"), {}, &error) ||
        !db.commit()) {
        if (error.isEmpty())
            error = db.lastError().text();
        db.rollback();
        prompter.inform(QStringLiteral("codice medico non azzerato:\n") + error, QStringLiteral("Attenzione"),
                        PromptIcon::Critical);
        return false;
    }
    return true;
}

} // namespace DoctorTag
