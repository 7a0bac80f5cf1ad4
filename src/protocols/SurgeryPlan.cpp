#include "SurgeryPlan.h"

#include "DateFormat.h"
#include "ProtocolPage.h"

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString TICK = QStringLiteral("[ ]  ");
const QString BR = QStringLiteral("<br>");

QString label(const QDate &d)
{
    return formatta_data(d, QStringLiteral("S"));
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The timing of the heparin around the operation. Sources: Douketis JD et al., Chest
// 2022;162(5):e207-e243 (perioperative management of antithrombotic therapy, ACCP):
// last therapeutic dose about 24 hours before the operation at half the daily dose,
// therapeutic dose again about 24 hours after a low or moderate bleeding-risk operation
// and 48 to 72 hours after a high bleeding-risk one; prophylactic doses stop at least 12
// hours before (Horlocker TT et al., Reg Anesth Pain Med 2018;43:263-309) and start again
// 6 to 12 hours after, as the product information of each heparin gives.
const QString kLastMorning =
    QStringLiteral("ultima iniezione: al mattino, almeno 24 ore prima dell'intervento");
const QString kLastProphylactic = QStringLiteral("ultima iniezione: almeno 12 ore prima dell'intervento");
const QString kNoHeparinToday = QStringLiteral("nessuna iniezione di eparina il giorno dell'intervento");
const QString kAfter24 =
    QStringLiteral("eparina non prima di 24 ore dall'intervento, se l'emostasi è assicurata");
const QString kFirstAfter24 = QStringLiteral("prima iniezione almeno 24 ore dopo l'intervento");
const QString kAfter48 =
    QStringLiteral("eparina a dose piena 48–72 ore dopo l'intervento, su indicazione del chirurgo");
const QString kAfterSurgery = QStringLiteral(" da 6 a 12 ore dopo l'intervento");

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
    const int n = in.dosesADay;
    const QString H = QStringLiteral("1 iniezione di : ") + P +
                      (n == 1 ? QStringLiteral("  ") : QStringLiteral(" ")) + in.schedule;
    const bool bridging = in.risk == ThromboticRisk::High;
    const QString dashes(in.separatorLength, QLatin1Char('-'));
    const QString suspend = QStringLiteral("sospendere ") + D;
    const QString inrCheck = QStringLiteral("Eseguire controllo INR e verificarne il risultato in giornata");

    SurgeryPlan plan;
    QString &t = plan.text;
    QString &rows = plan.pageRows;
    t = QStringLiteral("In previsione dell'intervento fissato per ") + label(S) + CR +
        QStringLiteral(
            "sarà necessario, per il trattamento anticoagulante, attenersi alle seguenti istruzioni:") +
        CRLF + CRLF;

    // One day: its lines in the text view (the first after the day and its tick box, the
    // others on lines of their own), its row on the page, and its block's end.
    auto addDay = [&](int offset, const QStringList &lines, int injections, const QString &cell,
                      const QString &end) {
        SurgeryDay day;
        day.date = S.addDays(offset);
        day.lines = lines;
        day.injections = injections;
        t += offset == 0 ? TICK + label(day.date) + TAB : label(day.date) + TICK + TAB;
        t += lines.join(CRLF + TAB) + end;
        rows += page.linea_htm_sosp(label(day.date), cell);
        plan.days << day;
        return &plan.days.last();
    };

    // S - 4 and S - 3: the anticoagulant stops.
    for (int d : {4, 3})
        addDay(-d, {suspend}, 0, QStringLiteral("sospendere <br>") + esc(D), CRLF + dashes + CRLF);

    // S - 2: the heparin starts (after an INR check when the doctor asks for one). The
    // text and the page say the same.
    QStringList lines{suspend};
    QString cell = esc(suspend) + BR;
    if (in.checkBeforeHeparin) {
        lines << inrCheck << QStringLiteral("se INR <=2   praticare ") + H;
        cell += esc(inrCheck) + BR + esc(QStringLiteral("se INR <=2 praticare ")) + BR + esc(H);
    } else {
        lines << H;
        cell += esc(H);
    }
    addDay(-2, lines, n, cell, CR + dashes + CR);

    // S - 1: the therapeutic dose ends on the morning, about 24 hours before the
    // operation and at half the daily dose; a prophylactic one at least 12 hours before.
    if (bridging) {
        const QString morning = QStringLiteral("1 iniezione di : ") + P + QStringLiteral(" al mattino") +
                                (n == 1 ? QStringLiteral(", a metà della dose giornaliera") : QString());
        lines = {suspend, morning, kLastMorning};
        addDay(-1, lines, 1, esc(suspend) + BR + esc(morning) + BR + esc(kLastMorning), CR + dashes + CR);
    } else {
        lines = {suspend, H, kLastProphylactic};
        addDay(-1, lines, n, esc(suspend) + BR + esc(H) + BR + esc(kLastProphylactic), CR + dashes + CR);
    }

    // S: the operation.
    const QString opening =
        in.checkOnSurgeryDay
            ? QStringLiteral("giorno intervento: si raccomanda esecuzione controllo INR e aPTT")
            : QStringLiteral("giorno intervento:");
    cell = QStringLiteral("giorno intervento: ") + esc(suspend);
    if (bridging) {
        // No heparin on the day: the full dose waits at least 24 hours.
        lines = {opening, suspend, kNoHeparinToday};
        if (in.checkOnSurgeryDay)
            cell += QStringLiteral("<br>Raccomandato controllo INR e aPTT");
        cell += BR + esc(kNoHeparinToday);
        if (!in.highBleedingRisk) {
            lines << kAfter24;
            cell += BR + esc(kAfter24);
        }
        addDay(0, lines, 0, cell, CRLF);
    } else {
        const QString restart =
            (in.checkOnSurgeryDay ? QStringLiteral("ripresa di ") : QStringLiteral("somministrare ")) + P +
            kAfterSurgery;
        lines = {opening, suspend, restart};
        cell += (in.checkOnSurgeryDay
                     ? QStringLiteral("<br>Raccomandato controllo INR e aPTT<br> con ripresa di ")
                     : QStringLiteral("<br>somministrare ")) +
                esc(P + kAfterSurgery);
        addDay(0, lines, 1, cell, CRLF)->firstHourAfterSurgery = 6;
    }

    // S + 1 to S + 3: the anticoagulant again, beside the heparin.
    for (int d = 1; d <= 3; ++d) {
        const QString dose = D + QLatin1Char(' ') + in.restart.value(d - 1);
        cell = esc(D + QStringLiteral(": ") + in.restart.value(d - 1)) + BR;
        const QString end = CR + dashes + CR + CRLF;
        if (bridging && d == 1 && in.highBleedingRisk) {
            addDay(d, {dose, kAfter48}, 0, cell + esc(kAfter48), end);
        } else if (bridging && d == 1) {
            addDay(d, {dose, H, kFirstAfter24}, n, cell + esc(H) + BR + esc(kFirstAfter24), end);
        } else {
            addDay(d, {dose, H}, n, cell + esc(H), end);
        }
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
