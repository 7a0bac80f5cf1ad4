#include "ExamCodes.h"

#include "MillewinConnection.h"
#include "Prompter.h"
#include "Settings.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kCrLf = QStringLiteral("\r\n");
const QString kSaved = QStringLiteral("Salvato nel registro di questo PC");
const QString kReenter = QStringLiteral("Eventuali modifiche di questo codice dovranno essere reinserite");

struct Editing {
    const char *key;
    QString prompt;
    QString title;
    QString saved; ///< the message's first line, before the value
    bool reenter;  ///< the message warns that later changes must be entered again
    bool atOnce;   ///< the in-memory value follows at once
};

Editing editing(ExamCodes::Code code)
{
    switch (code) {
    case ExamCodes::Code::InrMw:
        return {"INR_MW_Code",
                QStringLiteral("Definire codice Mw INR - ESC o annulla per lasciare invariato"),
                QStringLiteral("Codice INR per Mw"),
                QStringLiteral("Codice Mw INR : "),
                true,
                false};
    case ExamCodes::Code::InrNt:
        return {"INR_NT_Code",
                QStringLiteral("Definire codice NT dell'INR - ESC o annulla per lasciare invariato"),
                QStringLiteral("Codice NT INR"),
                QStringLiteral("Codice INT NR : "),
                false,
                true};
    case ExamCodes::Code::InrOrigin:
        return {"INR_ORIGIN",
                QStringLiteral("Definire Catalogo Origine - ESC o annulla per lasciare invariato"),
                QStringLiteral("Codice NT_ORIGIN"),
                QStringLiteral("Codice INR_ORIGIN : "),
                false,
                true};
    case ExamCodes::Code::TpMw:
        break;
    }
    return {"TP_MWIN_Code",
            QStringLiteral("Definire codice Mw Tempo di Protrombina  - ESC o annulla per lasciare invariato"),
            QStringLiteral("Codice TEMPO DI PROTROMBINA per Mw"),
            QStringLiteral("Codice Mw Tempo di Protrombina : "),
            true,
            false};
}

} // namespace

namespace ExamCodes {

void modifica_codice(Code code, Settings &settings, Prompter &prompter, QString &inMemory)
{
    const Editing e = editing(code);
    const QString key = QLatin1String(e.key);
    const QString initial = settings.contains(kConfig, key) ? settings.value(kConfig, key) : inMemory;
    const std::optional<QString> value = prompter.input(e.prompt, e.title, initial);
    if (!value || value->isEmpty())
        return;
    settings.setValue(kConfig, key, *value);
    if (e.atOnce)
        inMemory = *value;
    prompter.inform(e.saved + *value + kCrLf + kSaved + (e.reenter ? kCrLf + kReenter : QString()));
}

void ricerca_codice(Prompter &prompter)
{
    prompter.inform(
        QStringLiteral("Per questa funzione premere F7 per 2 volte") + kCrLf +
        QStringLiteral("Eseguire Login MIllewin") + kCrLf +
        QStringLiteral("Dalla finestra di importazione pazienti utilizzare la relativa voce dal menù"));
}

QString lookupTitle(LookupBy by)
{
    switch (by) {
    case LookupBy::Description:
        return QStringLiteral("Ricerca per descrizione");
    case LookupBy::MwCode:
        return QStringLiteral("Ricerca per codice");
    case LookupBy::NtCode:
        break;
    }
    return QStringLiteral("Ricerca per codice NT");
}

std::optional<QString> cerca_codici(LookupBy by, MillewinConnection &connection, Prompter &prompter)
{
    struct Lookup {
        QString prompt;
        QString column;
        QString notFound;
    };
    const Lookup l = by == LookupBy::Description
                         ? Lookup{QStringLiteral("Inserire descrizione esame"), QStringLiteral("acc_descr"),
                                  QStringLiteral("Non trovo record utilizzando come descrittore: ")}
                     : by == LookupBy::MwCode
                         ? Lookup{QStringLiteral("Inserire codice Millewin esame"), QStringLiteral("rowid"),
                                  QStringLiteral("Non trovo record utilizzando come identificatore: ")}
                         : Lookup{QStringLiteral("Inserire codice NT esame"), QStringLiteral("acc_nt_code"),
                                  QStringLiteral("Non trovo record utilizzando come descrittore: ")};
    const std::optional<QString> text = prompter.input(l.prompt, lookupTitle(by));
    if (!text || text->isEmpty())
        return std::nullopt;
    QString error;
    // The typed text is a value of the pattern, never part of the statement.
    auto q = connection.execute(QStringLiteral("select * from tab_acc where ") + l.column +
                                    QStringLiteral(" like ?"),
                                {QString(QLatin1Char('%') + text->toUpper() + QLatin1Char('%'))}, &error);
    if (!q) {
        prompter.inform(QStringLiteral("Ricerca nel catalogo degli esami di Millewin non riuscita:\n") +
                            error,
                        lookupTitle(by), PromptIcon::Critical);
        return std::nullopt;
    }
    QString lines;
    int number = 0;
    while (q->next()) {
        lines += QString::number(++number) + QStringLiteral(" => MwCode: ") +
                 q->value(QStringLiteral("rowid")).toString() + QStringLiteral(" Descr: ") +
                 q->value(QStringLiteral("acc_descr")).toString() + QStringLiteral(" Origine: ") +
                 q->value(QStringLiteral("acc_orig")).toString() + QStringLiteral(" NT: ") +
                 q->value(QStringLiteral("acc_nt_code")).toString() + kCrLf;
    }
    if (number == 0) {
        prompter.inform(l.notFound + *text);
        return std::nullopt;
    }
    return lines;
}

} // namespace ExamCodes
