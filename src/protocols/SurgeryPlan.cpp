#include "SurgeryPlan.h"

#include "DateFormat.h"
#include "ProtocolPage.h"

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString TICK = QStringLiteral("[ ]  ");

QString label(const QDate &d)
{
    return formatta_data(d, QStringLiteral("S"));
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QDate SurgeryPlan::controlTest(const QDate &surgery)
{
    const QDate t = surgery.addDays(2);
    if (t.dayOfWeek() == Qt::Saturday)
        return t.addDays(2);
    if (t.dayOfWeek() == Qt::Sunday)
        return t.addDays(1);
    return t;
}

SurgeryPlan SurgeryPlan::compila_referto(const SurgeryPlanInputs &in, const ProtocolPage &page)
{
    const QDate S = in.surgery;
    const QString D =
        in.drug == DrugKind::Acenocoumarol ? QStringLiteral("Sintrom") : QStringLiteral("Coumadin");
    const QString P = in.product;
    const QString H = QStringLiteral("1 iniezione di : ") + P +
                      (in.dosesADay == 1 ? QStringLiteral("  ") : QStringLiteral(" ")) + in.schedule;
    const QString dashes(in.separatorLength, QLatin1Char('-'));
    const QString suspend = QStringLiteral("sospendere ") + D;
    const QString inrCheck = QStringLiteral("Eseguire controllo INR e verificarne il risultato in giornata");
    const QString afterSurgery = QStringLiteral(" da 6 a 12 ore dopo l'intervento");

    SurgeryPlan plan;
    QString &t = plan.text;
    QString &rows = plan.pageRows;
    t = QStringLiteral("In previsione dell'intervento fissato per ") + label(S) + CR +
        QStringLiteral(
            "sarà necessario, per il trattamento anticoagulante, attenersi alle seguenti istruzioni:") +
        CRLF + CRLF;

    // S - 4 and S - 3: the anticoagulant stops.
    for (int d : {4, 3}) {
        t += label(S.addDays(-d)) + TICK + TAB + suspend + CRLF + dashes + CRLF;
        rows += page.linea_htm_sosp(label(S.addDays(-d)), QStringLiteral("sospendere <br>") + esc(D));
    }

    // S - 2: the heparin starts (after an INR check when the doctor asks for one). The
    // text and the page say the same.
    t += label(S.addDays(-2)) + TICK + TAB + suspend + CRLF + TAB;
    QString cell = esc(suspend) + QStringLiteral("<br>");
    if (in.checkBeforeHeparin) {
        t += inrCheck + CRLF + QStringLiteral("se INR <=2   praticare ") + H;
        cell += esc(inrCheck) + QStringLiteral("<br>") + esc(QStringLiteral("se INR <=2 praticare ")) +
                QStringLiteral("<br>") + esc(H);
    } else {
        t += H;
        cell += esc(H);
    }
    t += CR + dashes + CR;
    rows += page.linea_htm_sosp(label(S.addDays(-2)), cell);

    // S - 1
    t += label(S.addDays(-1)) + TICK + TAB + suspend + CRLF + TAB + H + CR + dashes + CR;
    rows += page.linea_htm_sosp(label(S.addDays(-1)), esc(suspend) + QStringLiteral("<br>") + esc(H));

    // S: the operation; the heparin goes on some hours after it, in the text as on the
    // page.
    t += TICK + label(S) + TAB;
    if (in.checkOnSurgeryDay) {
        t += QStringLiteral("giorno intervento: si raccomanda esecuzione controllo INR e aPTT") + CRLF + TAB +
             suspend + CRLF + TAB + QStringLiteral("ripresa di ") + P + afterSurgery;
        rows += page.linea_htm_sosp(
            label(S), QStringLiteral("giorno intervento: ") + esc(suspend) +
                          QStringLiteral("<br>Raccomandato controllo INR e aPTT<br> con ripresa di ") +
                          esc(P + afterSurgery));
    } else {
        t += QStringLiteral("giorno intervento:") + CRLF + TAB + suspend + CRLF + TAB +
             QStringLiteral("somministrare ") + P + afterSurgery;
        rows +=
            page.linea_htm_sosp(label(S), QStringLiteral("giorno intervento: ") + esc(suspend) +
                                              QStringLiteral("<br>somministrare ") + esc(P + afterSurgery));
    }
    t += CRLF;

    // S + 1 to S + 3: the anticoagulant again, beside the heparin.
    for (int d = 1; d <= 3; ++d) {
        const QString dose = in.restart.value(d - 1);
        t += label(S.addDays(d)) + TICK + TAB + D + QLatin1Char(' ') + dose + CRLF + TAB + H + CR + dashes +
             CR + CRLF;
        rows += page.linea_htm_sosp(label(S.addDays(d)),
                                    esc(D + QStringLiteral(": ") + dose) + QStringLiteral("<br>") + esc(H));
    }

    // The control test.
    plan.controlDay = controlTest(S);
    plan.controlText = QStringLiteral("Eseguire un test di controllo  ") + label(plan.controlDay);
    t += CRLF + CRLF + plan.controlText +
         QStringLiteral(
             " comunicando il risultato, appena è disponibile. L'iniezione può essere sospesa appena "
             "l'INR rientrerà nei limiti previsti. ");
    return plan;
}

QString SurgeryPlan::title()
{
    return QStringLiteral("Programma per sospensione protetta del trattamento anticoagulante");
}

QString SurgeryPlan::document(const QString &heading, const QString &sex, const QString &patientName,
                              const SurgeryPlan &plan, const QDate &today, const QString &doctorName)
{
    return heading + CRLF + CRLF + title() + CRLF + CRLF +
           (sex == QLatin1String("M") ? QStringLiteral("Sig. ") : QStringLiteral("Sig.ra ")) + patientName +
           CRLF + plan.text + CRLF +
           QStringLiteral(
               "Portate questo promemoria con voi, sia per la valutazione pre-operatoria che il giorno "
               "dell'intervento") +
           CRLF + CRLF + QStringLiteral("data documento: ") + formatta_data(today, QStringLiteral("N")) +
           QStringLiteral("     il medico _______________________ ") + doctorName;
}

QString SurgeryPlan::page(const SurgeryPlan &plan, const ProtocolPage &page)
{
    return page.tabella_htm_sosp() + plan.pageRows + page.fondo_htm_sosp(plan.controlText);
}
