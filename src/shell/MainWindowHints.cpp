#include "MainWindowHints.h"

#include <QHash>

namespace {

// Hints that never change, as the doctor reads them.
const QHash<QString, QString> &fixedHints()
{
    static const QHash<QString, QString> hints = {
        {QStringLiteral("Text4"),
         QStringLiteral("casella ricerca: digitare il cognome e nome del paziente richiesto. "
                        "Spazio per richiamare la lista completa")},
        {QStringLiteral("Command1"), QStringLiteral("carica il primo elemento della lista")},
        {QStringLiteral("Text5"),
         QStringLiteral("settare l'INR da raggiungere con i pulsanti a fianco o digitando "
                        "nella casella di testo")},
        {QStringLiteral("Check1"),
         QStringLiteral("spuntare questa  casella per evitare che vengano richiesti quarti "
                        "di compressa di warfarin - qualora possibile -")},
        {QStringLiteral("Check2"),
         QStringLiteral("Spuntare se non si desidera che il calcolo venga influenzato dai "
                        "dati storici presenti in archivio (es. per mutate condizioni)")},
        {QStringLiteral("Picture1_0"), QStringLiteral("richiama il manuale dell'utente")},
        {QStringLiteral("Picture1_1"), QStringLiteral("attiva il modulo di configurazione generale")},
        {QStringLiteral("Picture1_2"), QStringLiteral("attiva/disattiva effetti sonori")},
        {QStringLiteral("Picture1_3"),
         QStringLiteral("modulo per il calcolo della dose settimanale di farmaco "
                        "assunto dal paziente")},
        {QStringLiteral("Picture1_4"), QStringLiteral("esegui il calcolo della nuova dose")},
        {QStringLiteral("Picture1_5"), QStringLiteral("procedi alla stampa del referto")},
        {QStringLiteral("Picture1_6"), QStringLiteral("inserisci un nuovo record nell'archivio")},
        {QStringLiteral("Picture1_7"), QStringLiteral("azzera tutti i campi di immissione dati ")},
        {QStringLiteral("Picture1_9"), QStringLiteral("modifica password per l'accesso ad Velk")},
        {QStringLiteral("Picture1_10"), QStringLiteral("chiudi sessione di lavoro")},
        {QStringLiteral("Picture2_0"), QStringLiteral("composizione automatica del numero del paziente")},
        {QStringLiteral("Picture2_1"), QStringLiteral("invia il referto per email")},
        {QStringLiteral("Picture2_2"),
         QStringLiteral("connessione al database remoto correttamente eseguita")},
        {QStringLiteral("Picture2_3"),
         QStringLiteral("database remoto non accessibile: è attivo il db locale")},
        {QStringLiteral("Picture6"),
         QStringLiteral("Impostazioni regionali: Italia.  Doppio click per modificare")},
        {QStringLiteral("Picture5"),
         QStringLiteral("Impostazioni regionali: Inglese. Doppio click per modificare")},
        // The empty areas of the window empty the line.
        {QStringLiteral("Frame1"), QString()},
        {QStringLiteral("Frame2"), QString()},
        {QStringLiteral("Frame5"), QString()},
    };
    return hints;
}

} // namespace

namespace MainWindowHints {

std::optional<QString> pointing(const QString &control, const HintContext &c)
{
    const auto fixed = fixedHints().constFind(control);
    if (fixed != fixedHints().constEnd())
        return *fixed;
    const bool empty = c.text.isEmpty();
    if (control == QLatin1String("g1"))
        return c.patientLoaded
                   ? QStringLiteral("Paziente caricato: ") + c.fullName +
                         QStringLiteral(" - inserire ultimo INR per calcolo - click destro per opzioni")
                   : QStringLiteral("Pazienti archiviati: ") + QString::number(c.listCount) +
                         QStringLiteral(" - Doppio click sul paziente per caricarlo. Click destro per "
                                        "menù contestuale");
    if (control == QLatin1String("Text1_0"))
        return empty ? QStringLiteral(
                           "immettere la dose settimanale che il paziente sta assumendo. Premere [F4] "
                           "per il modulo di inserimento assistito")
                     : QStringLiteral(
                           "la dose settimanale che il paziente assume attualmente è fissata in data ") +
                           c.lastReportDate + QStringLiteral("  in  ") + c.text + QStringLiteral(" mg");
    if (control == QLatin1String("Text1_1"))
        return empty ? QStringLiteral("inserire il valore del penultimo INR disponibile")
                     : QStringLiteral("il valore del penultimo INR disponibile è pari a  ") + c.text;
    if (control == QLatin1String("Text1_2"))
        return empty ? QStringLiteral(
                           "inserire il valore INR più recente disponibile e premere INVIO per eseguire "
                           "il nuovo calcolo")
                     : QStringLiteral("il valore INR più recente è   ") + c.text +
                           QStringLiteral(" Premere INVIO per eseguire il calcolo della nuova dose");
    if (control == QLatin1String("Text1_3"))
        return empty ? QStringLiteral("immettere l'età in anni del paziente - campo opzionale -")
                     : QStringLiteral("l'età del paziente è  di ") + c.text + QStringLiteral(" anni");
    if (control == QLatin1String("Text2"))
        return empty ? QStringLiteral("recapiti telefonici assistito. Campo correntemente vuoto.")
                     : QStringLiteral("recapiti assistito: ") + c.text;
    if (control == QLatin1String("Option1_0") || control == QLatin1String("Option1_1"))
        return c.acenocoumarol ? QStringLiteral("farmaco selezionato: acenocumarolo")
                               : QStringLiteral("farmaco selezionato: warfarin");
    if (control == QLatin1String("Label1_5") || control == QLatin1String("Label1_6"))
        return QStringLiteral("display grafico della copertura terapeutica espressa in %");
    if (control == QLatin1String("Label5")) {
        if (c.coveragePercent.isEmpty() || c.coveragePercent == QLatin1String("0,0"))
            return std::nullopt;
        return QStringLiteral("La copertura terapeutica è pari al ") + c.coveragePercent +
               QStringLiteral("%");
    }
    if (control == QLatin1String("Label3_0") || control == QLatin1String("Label3_1")) {
        const QString total = c.coverageDays[1];
        if (total.isEmpty() || total == QLatin1String("0"))
            return QStringLiteral(
                "stima dei giorni trascorsi entro il range terapeutico (disponibile solo per pazienti "
                "archiviati)");
        return control == QLatin1String("Label3_0")
                   ? QStringLiteral("stima dei giorni trascorsi entro il range terapeutico: ") +
                         c.coverageDays[0]
                   : QStringLiteral("numero giorni totali del trattamento: ") + total;
    }
    if (control == QLatin1String("Picture1_8"))
        return c.patientLoaded ? QStringLiteral("mostra i precedenti rilievi del paziente")
                               : QStringLiteral("mostra i rilievi - solo per pazienti archiviati-");
    return std::nullopt;
}

std::optional<QString> focus(const QString &control, const HintContext &)
{
    if (control == QLatin1String("Text2"))
        return QStringLiteral("nome del paziente - comparirà nel referto -");
    if (control == QLatin1String("Command2_0") || control == QLatin1String("Command2_1"))
        return QStringLiteral("INVIO o F5 per eseguire il calcolo");
    if (control == QLatin1String("Option2_0") || control == QLatin1String("Option2_1"))
        return QStringLiteral("indicare il trend dell'INR negli ultimi rilievi");
    if (control.startsWith(QLatin1String("Text1_")))
        return QString(); // a box being typed in clears the line
    return std::nullopt;
}

} // namespace MainWindowHints
