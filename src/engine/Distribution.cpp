// The weekly distribution: from the new weekly dose to a dated schedule and the body
// of the report.

#include "DoseEngine.h"

#include "DateFormat.h"
#include "DistributionTables.h"
#include "DoseRounding.h"
#include "EngineFailure.h"
#include "ManualSchedule.h"
#include "ManualWeek.h"
#include "NextControl.h"
#include "NumberFormat.h"
#include "Prompter.h"
#include "TabletCode.h"

#include <cmath>

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// The page row of a suspension day. The vitamin-K advice of the day's line goes on the
// page too: the patient follows the printed page.
QString suspensionRow(const QString &advice)
{
    QString row = QStringLiteral("sospendere il trattamento");
    if (!advice.isEmpty())
        row += QStringLiteral(" e prendere ") + advice.trimmed();
    return row;
}
const QString TAB = QStringLiteral("\t");
const int MaxCalendarDays = 63;

bool isOneOf(const QString &s, std::initializer_list<const char *> values)
{
    for (const char *v : values)
        if (s == QLatin1String(v))
            return true;
    return false;
}

// The code of day `column` (1 = the first) of a table row. The rows hold 63 days and
// repeat the same week from day 8 on, so a longer schedule (a start date some days back)
// goes on with that week instead of days without instructions.
QString dayCode(const QStringList &days, int column)
{
    while (column > days.size() && column > 14)
        column -= 7;
    return days.value(column - 1);
}

// A weekly dose at one decimal (single precision, as the engine keeps it).
float toOneDecimal(float dose)
{
    return float(std::round(double(dose) * 10.0) / 10.0);
}

} // namespace

QString DoseEngine::lineEnd() const
{
    const ReportLayout &l = m_config.layout;
    if (l.separatorLine)
        return CR + QString(l.separatorLength, QLatin1Char('-')) + CR;
    return l.doubleSpacing ? CR + CR : CR;
}

void DoseEngine::addLine(const QDate &date, const QString &code, const QString &text, const QString &picture,
                         bool suspension, const QString &pageText)
{
    m_schedule += formatta_data(date, QStringLiteral("S")) + QStringLiteral("[ ]  ") + TAB + text + lineEnd();
    m_report.schedule.append({date, code, text, picture, suspension, pageText.isEmpty() ? text : pageText});
}

bool DoseEngine::tr_dose(const PatientFacts &patient)
{
    try {
        return distribute(patient);
    } catch (const EngineFailure &e) {
        m_services.prompter->inform(
            e.text() + QStringLiteral(" Routine TRASFORMA codice interno da comunicare al supporto: ") +
            QString::number(m_state.error_step));
        m_report.ready = false;
        return false;
    }
}

void DoseEngine::classify(const PatientFacts &patient)
{
    CalcState &s = m_state;
    const auto &slot = m_config.intervals;
    switch (s.stability) {
    case 1:
        s.stability_text = QStringLiteral("stabile");
        s.interval_days = slot[s.in_range ? 0 : 1];
        break;
    case 2:
        s.stability_text = QStringLiteral("lievi variazioni");
        s.interval_days = slot[s.in_range ? 2 : 3];
        break;
    default:
        s.stability_text = QStringLiteral("instabile");
        if (s.in_range)
            s.interval_days = patient.last_reading_flag ? 3 : slot[4];
        else
            s.interval_days = slot[5];
        break;
    }
    if (s.vitk_alert)
        s.interval_days = slot[6];
    if (s.very_high_inr)
        s.interval_days = slot[8];
}

bool DoseEngine::distribute(const PatientFacts &patient)
{
    CalcState &s = m_state;
    Prompter &prompter = *m_services.prompter;
    const bool warfarin = s.drug == DrugKind::Warfarin;
    m_schedule.clear();
    m_report = CalcReport();
    if (!s.start_date.isValid())
        s.start_date = today();

    // 1, 2
    log(QStringLiteral(">[start:tr_dose]distribuzione attiva"));
    classify(patient);

    // 3: bleeding risk, for the vitamin-K advice
    s.vitk_code.clear();
    if (s.vitk_alert || (s.very_high_inr && !s.manual_distribution)) {
        const QString text =
            bleedingRiskRecord(s.last_inr) == 50 ? m_config.bleedingTextUpTo9 : m_config.bleedingTextAbove9;
        const std::optional<BleedingRisk> risk = m_dialogs.bleedingRisk
                                                     ? m_dialogs.bleedingRisk->chooseRisk(s.last_inr, text)
                                                     : std::optional<BleedingRisk>(BleedingRisk::Low);
        if (risk)
            s.vitk_code = vitk_code(s.last_inr, *risk);
    }

    // 4: which table
    QString sel = QStringLiteral("S");
    if (s.in_range) {
        if (s.stability_text == QLatin1String("instabile"))
            sel = s.previous_inr > s.last_inr ? QStringLiteral("L") : QStringLiteral("H");
    } else {
        if (s.last_inr < s.target_inr)
            sel = QStringLiteral("L");
        else if (s.last_inr > s.target_inr)
            sel = QStringLiteral("H");
        if (!s.minimise_reentry) {
            if (s.range_min - 0.5f >= s.last_inr)
                sel = QStringLiteral("VL");
            if (s.last_inr >= s.range_max + 0.5f)
                sel = QStringLiteral("VH");
        }
        if (!s.minimise_reentry && !s.favourable_trend) {
            if (s.range_min - 0.3f >= s.last_inr)
                sel = QStringLiteral("VL");
            if (s.last_inr >= s.range_max + 0.3f)
                sel = QStringLiteral("VH");
        }
    }
    if (warfarin && s.no_quarters)
        sel += QLatin1Char('Q');
    s.table_selector = sel;

    // 5
    s.error_step = 25;
    // The control day counts from today, the schedule from its start date: a start some
    // days back adds those days, so that every day up to the control has its line.
    const int pastDays = s.start_date < today() ? int(s.start_date.daysTo(today())) : 0;
    auto setCalendar = [&s, pastDays] {
        s.calendar_days = (s.interval_days + s.extra_days <= MaxCalendarDays ? s.interval_days + s.extra_days
                                                                             : s.interval_days) +
                          pastDays;
    };
    setCalendar();

    // 6: manual distribution
    if (s.manual_distribution) {
        ManualDistributionRequest request;
        request.drug = s.drug;
        request.new_dose = s.new_dose;
        request.today = today();
        request.start_date = s.start_date;
        request.interval_days = s.interval_days;
        request.extra_days = s.extra_days;
        request.vitk_alert = s.vitk_alert;
        request.very_high_inr = s.very_high_inr;
        request.no_quarters = s.no_quarters;
        request.always_available = patient.always_available;
        request.patient_name = s.patient_name;
        float lookupDose = toOneDecimal(s.new_dose);
        if (warfarin)
            lookupDose = s.no_quarters ? arrotonda_dose_senza_quarti(lookupDose, s.drug, s.stored_dose)
                                       : arrotonda_dose(lookupDose, s.drug, s.stored_dose);
        // Acenocoumarol is proposed from its whole-mg table even at 7 mg/week or less:
        // the manual window counts whole mg, and the low-dose table's "m" and "u" (half
        // and one 1 mg tablet) would read there as 2 and 4 mg.
        const QString table = DistributionTableSource::tableFor(sel, s.drug);
        if (const auto row =
                table.isEmpty() ? std::nullopt : m_services.tables->firstAtLeast(table, lookupDose))
            request.proposed_pattern = settimana_proposta(row->days, s.suspension_days, s.vitk_code);
        const ManualDistributionAnswer answer =
            m_dialogs.manual
                ? m_dialogs.manual->distribute(request)
                : ManualDistributionAnswer{ManualDistributionAnswer::Outcome::RestoreAutomatic, {}, 0, 0, {}};
        switch (answer.outcome) {
        case ManualDistributionAnswer::Outcome::Proceed:
            s.week_pattern = answer.week_pattern;
            // The dose stated and stored is the week the doctor set, day by day.
            s.new_dose = ManualWeek::weeklyDose(s.drug, ManualWeek::parse(answer.week_pattern));
            // Counted from today by the window; a start some days back adds them.
            s.manual_days = answer.manual_days + pastDays;
            s.next_control = answer.next_control;
            s.manual_distribution = true;
            break;
        case ManualDistributionAnswer::Outcome::RestoreAutomatic:
            s.manual_distribution = false;
            break;
        case ManualDistributionAnswer::Outcome::Cancel:
            s.cancelled = true;
            break;
        }
    }

    // 7: the doctor confirms the control day
    if (m_config.confirmNextControl && !s.cancelled && !s.manual_distribution) {
        const NextControlInputs inputs{today(),      s.interval_days, s.stability_text,
                                       s.vitk_alert, s.very_high_inr, patient.always_available};
        const NextControlProposal proposal = calcola_nuova_data(inputs);
        const std::optional<QDate> chosen = m_dialogs.nextControl
                                                ? m_dialogs.nextControl->chooseControl(inputs, proposal)
                                                : std::optional<QDate>(proposal.proposed);
        if (chosen) {
            s.next_control = *chosen;
            s.interval_days = int(today().daysTo(*chosen));
        } else {
            s.cancelled = true;
        }
    }

    // 8
    if (!m_config.confirmCalculation && !m_config.confirmNextControl && m_dialogs.thinking)
        m_dialogs.thinking->think();

    // 9
    if (s.cancelled) {
        log(QStringLiteral(">[start::tr_dose] il calcolo è stato annullato"));
        return false;
    }

    // 17, brought forward so that the schedule and the closing block name the same
    // day. Without the confirmation window the control falls on the day the window would
    // have proposed: off a weekend by the same rules, within its 60 days.
    if (!m_config.confirmNextControl && !s.manual_distribution) {
        const NextControlInputs inputs{today(),      s.interval_days, s.stability_text,
                                       s.vitk_alert, s.very_high_inr, patient.always_available};
        s.next_control = calcola_nuova_data(inputs).proposed;
    }
    // The interval stored with the reading is the days from today to the control.
    if (s.next_control.isValid())
        s.interval_days = int(today().daysTo(s.next_control));

    // 10
    setCalendar();
    s.error_step = 16;
    log(QStringLiteral(">[start: tr_dose] fase di preparazione referto - flusso comune"));
    s.error_step = 21;

    // 15: the schedule. It comes first because it fixes the dose actually given, which
    // the heading's outcome message and the summary line state.
    log(QStringLiteral(">[start:tr_dose] punto divergenza tra calcolo automatico e forzato"));
    if (s.manual_distribution) {
        scrivi_manuale();
        log(QStringLiteral(">[start:tr_dose] chiamata della funzione distribuzione manuale"));
    } else {
        log(QStringLiteral(">[start:tr_dose] chiamata della funzione distribuzione auto"));
        // The computed dose goes to the tables at one decimal, as the summary line states
        // it: 33.2 less 1.25 is 32.0 there, which the quarter rounding takes up to 32.5.
        s.new_dose = toOneDecimal(s.new_dose);
        if (s.unchanged) {
            s.table_selector = QStringLiteral("S");
            s.new_dose = s.current_dose;
        }
        const bool done = warfarin ? distribuisci_warfarin() : distribuisci_acenocumarolo(patient);
        if (!done)
            return false; // no table row: no report
        log(QStringLiteral(">[start:tr_dose] Flag Selezione Tabella >>") + s.table_selector +
            QStringLiteral(" per nuova dose >>") + num(s.new_dose));
    }

    // 11: heading
    QString h;
    const auto &msg = m_config.messages;
    if (msg[0].on && msg[0].text.size() >= 8)
        h = msg[0].text + CRLF;
    if (patient.sex == QLatin1String("M"))
        h += QStringLiteral("Sig. ");
    else if (patient.sex == QLatin1String("F"))
        h += QStringLiteral("Sig.ra ");
    if (!s.patient_name.trimmed().isEmpty())
        h += s.patient_name;
    h += warfarin ? QStringLiteral("   farmaco: COUMADIN® ") : QStringLiteral("   farmaco: SINTROM®");

    // 12: summary line, with the dose of the week the schedule gives (a dose the tablets
    // cannot give is never stated: 21.25 stays 21.25, and 2.75 mg of acenocoumarol is
    // the 2.5 the calendar holds).
    s.error_step = 22;
    QString u = QStringLiteral("prec. INR : [") + num(s.previous_inr) + QStringLiteral("]  ultimo: [") +
                num(s.last_inr) + QStringLiteral("] ") + QStringLiteral("target: [") + num(s.target_inr) +
                QStringLiteral("] ");
    s.error_step = 23;
    const float c = s.new_dose - s.current_dose;
    if (c != 0)
        u += QStringLiteral("dose precedente : [") + fmt(s.current_dose, QStringLiteral("###.##")) +
             QStringLiteral("]  nuova : [") + num(s.new_dose) + QStringLiteral("] (var. ") +
             fmt(s.new_dose - s.current_dose, QStringLiteral("##.## mg")) + QStringLiteral(")");
    else
        u += QStringLiteral("confermato dosaggio precedente : [") + num(s.current_dose) + QStringLiteral("]");
    if (!m_config.summaryLine)
        u.clear();

    // 13, 14: outcome message
    h += CR;
    h += msg[6].on ? msg[6].text + QStringLiteral(": ") + CRLF : CR;
    s.error_step = 24;
    const int outcome = c == 0 ? 1 : (s.in_range ? 2 : 3);
    if (msg[outcome].on)
        h += msg[outcome].text + CRLF;

    // 16
    const QString heading = m_config.layout.doseColumn
                                ? QStringLiteral("| calendario\tposologia\tdose in mg |\r")
                                : QStringLiteral("| calendario\tposologia |\r");
    QString b = h + heading + m_schedule;

    // 18: closing block
    QString f = formatta_data(s.next_control, QStringLiteral("S")) + CRLF + QStringLiteral("data: ") +
                formatta_data(today(), QStringLiteral("N")) + CRLF +
                QStringLiteral("il medico _______________________ ") + m_config.doctorName + CR + CR;
    if (msg[5].on)
        f += msg[5].text + QStringLiteral(". ");
    if (msg[4].on)
        f += msg[4].text;
    f += CR;
    b += f + CRLF;

    // 19
    log(QStringLiteral(">[start:tr_dose] compilazione del referto in avvio - lunghezza: ") +
        QString::number(b.size()));
    log(QStringLiteral("[v.501 no sendkeys]"));
    s.error_step = 26;
    m_report.body = b;
    s.error_step = 28;
    m_report.summaryLine = u;
    log(QStringLiteral(">[start:tr_dose]formattazione referto: chiamata"));
    log(QStringLiteral(">[start:tr_dose]formattazione referto: uscita"));

    // 20
    s.error_step = 29;
    log(QStringLiteral(">[start:tr_dose]preparazione salvataggio rilievo"));
    if (!warfarin && s.new_dose > 112)
        prompter.inform(
            QStringLiteral("Attenzione: Velk non è in grado di gestire un dosaggio superiore a 100 mg\n"
                           "Controllare con cura il referto"));
    if (warfarin && s.new_dose > 140)
        prompter.inform(
            QStringLiteral("Attenzione: Velk non è in grado di gestire un dosaggio superiore a 140 mg\n"
                           "Controllare con cura il referto"));

    // 21
    m_report.ready = true;
    log(QStringLiteral(">[start:tr_dose]valutazione html flag"));
    return true;
}

// The suspension days at the head of the schedule and the vitamin-K advice. The advice
// the bleeding-risk window chose is never dropped: it goes on the first suspension day
// whatever the table, on the first day when the table has no suspension day, and the
// closing line then says that the therapy resumes only after the control.
void DoseEngine::addSuspensionDays(int days, const QString &drugName, const QString &code, const QString &picture)
{
    const QString advice = vitkAdvice(m_state.vitk_code);
    if (days >= 1) {
        QString text = QStringLiteral("sospendere");
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + drugName + QStringLiteral(" e prendere ") + advice;
        addLine(m_state.start_date, code, text, picture, true, suspensionRow(advice));
    }
    if (days == 2)
        addLine(m_state.start_date.addDays(1), code, QStringLiteral("sospendere"), picture, true,
                suspensionRow({}));
}

QString DoseEngine::withAdvice(const TabletText &day, bool firstDay, QString *pageText) const
{
    const QString line = day.line(m_config.layout.doseColumn);
    const QString advice = vitkAdvice(m_state.vitk_code).trimmed();
    if (!firstDay || advice.isEmpty())
        return line;
    const QString taken = day.text + QStringLiteral(" e prendere ") + advice;
    *pageText = taken;
    if (!m_config.layout.doseColumn || day.label.isEmpty())
        return taken;
    return day.labelledText + QStringLiteral(" e prendere ") + advice + QString(day.labelTabs, QLatin1Char('\t')) +
           day.label;
}

void DoseEngine::closeVitaminK(bool veryHigh)
{
    const CalcState &s = m_state;
    if ((veryHigh && (s.vitk_alert || s.very_high_inr)) || !vitkAdvice(s.vitk_code).isEmpty())
        m_schedule +=
            (m_config.layout.doubleSpacing ? CR + CR : CR) +
            QStringLiteral(
                "La ripresa della terapia verrà confermata DOPO la lettura del controllo fissato per: ");
}

bool DoseEngine::distribuisci_warfarin()
{
    CalcState &s = m_state;
    Prompter &prompter = *m_services.prompter;

    // 2, 3
    s.new_dose = s.no_quarters ? arrotonda_dose_senza_quarti(s.new_dose, s.drug, s.stored_dose)
                               : arrotonda_dose(s.new_dose, s.drug, s.stored_dose);
    if (s.new_dose > 150 || s.new_dose < s.min_variation)
        prompter.inform(QStringLiteral(
            "dose farmaco oltre le possibilità di gestione di Velk - Valutare con attenzione il referto"));

    // 4
    if (s.calendar_days < 7 && !s.vitk_alert && !s.very_high_inr)
        s.calendar_days = 7;

    // 5
    const QString table = DistributionTableSource::tableFor(s.table_selector, s.drug);
    const std::optional<DistributionRow> row = m_services.tables->firstAtLeast(table, s.new_dose);
    if (!row) {
        prompter.inform(QStringLiteral("nd"));
        return false;
    }
    m_report.tableName = table;
    // The week the row gives is the dose stated and stored.
    s.new_dose = float(row->dose);

    // 6, 7: suspension days, for the tables of a high INR
    const bool high = isOneOf(s.table_selector, {"H", "VH", "HQ", "VHQ"});
    const bool veryHigh = isOneOf(s.table_selector, {"VH", "VHQ"});
    const int r = high ? qBound(0, s.suspension_days, 2) : 0;
    addSuspensionDays(r, QStringLiteral("Coumadin"), QStringLiteral("n"), QStringLiteral("0.gif"));

    // 8
    for (int k = r + 1; k <= s.calendar_days; ++k) {
        const QString code = dayCode(row->days, k - r);
        const TabletText t = TabletCode::warfarin(code);
        QString pageText;
        const QString text = withAdvice(t, k == 1, &pageText);
        // A code without tablets shows no picture, never the previous day's tablets.
        addLine(s.start_date.addDays(k - 1), code, text, t.picture, false, pageText);
    }

    // 10, 11
    closeVitaminK(veryHigh);
    log(QStringLiteral(">[distribuzione:] nome tabella >> ") + table);
    m_schedule += QStringLiteral("prossimo controllo: ");
    return true;
}

bool DoseEngine::distribuisci_acenocumarolo(const PatientFacts &patient)
{
    CalcState &s = m_state;
    Prompter &prompter = *m_services.prompter;

    // What the tablets can give: whole mg, or half mg in the low-dose table.
    s.new_dose = arrotonda_dose_acenocumarolo(s.new_dose, s.stored_dose);
    if (s.new_dose > 112 || s.new_dose < s.min_variation)
        prompter.inform(QStringLiteral(
            "dose farmaco oltre le possibilità di gestione di Velk - Valutare con attenzione il referto"));
    if (s.new_dose <= 7)
        s.table_selector = QStringLiteral("AL");
    if (s.calendar_days < 7 && !s.vitk_alert && !s.very_high_inr)
        s.calendar_days = 7;

    const QString table = DistributionTableSource::tableFor(s.table_selector, s.drug);
    const std::optional<DistributionRow> row = m_services.tables->firstAtLeast(table, s.new_dose);
    if (!row) {
        prompter.inform(QStringLiteral("nd"));
        return false;
    }
    m_report.tableName = table;
    s.new_dose = float(row->dose);

    const bool lowDose = s.table_selector == QLatin1String("AL");
    const bool veryHigh = s.table_selector == QLatin1String("VH");
    const int r = isOneOf(s.table_selector, {"H", "VH", "AL"}) ? qBound(0, s.suspension_days, 2) : 0;
    addSuspensionDays(r, QStringLiteral("Sintrom"), QStringLiteral("0"), {});

    const AcenocoumarolTextSet set = patient.four_mg_only ? AcenocoumarolTextSet::FourMgOnly
                                     : s.no_quarters      ? AcenocoumarolTextSet::OneMg
                                                          : AcenocoumarolTextSet::Quarters;
    for (int k = r + 1; k <= s.calendar_days; ++k) {
        const QString code = dayCode(row->days, k - r);
        const TabletText t = lowDose ? TabletCode::lowDose(code) : TabletCode::acenocoumarolMg(code, set);
        QString pageText;
        const QString text = withAdvice(t, k == 1, &pageText);
        addLine(s.start_date.addDays(k - 1), code, text, {}, false, pageText);
    }

    closeVitaminK(veryHigh);
    m_schedule += QStringLiteral("prossimo controllo: ");
    return true;
}

void DoseEngine::scrivi_manuale()
{
    const CalcState &s = m_state;
    const bool warfarin = s.drug == DrugKind::Warfarin;
    const QStringList codes = s.week_pattern.split(QLatin1Char('|'));
    const QString first = codes.value(0);
    const bool doseColumn = m_config.layout.doseColumn;

    auto describe = [&](const QString &code, bool firstWeek) -> std::pair<QString, QString> {
        if (code.startsWith(QLatin1Char('k'))) {
            // Vitamin K belongs to the week the doctor set; a later repetition of the
            // pattern only suspends.
            if (!firstWeek)
                return {QStringLiteral("sospendere"), QStringLiteral("0.gif")};
            return {(warfarin ? QStringLiteral("sospendere COUMADIN e prendere ")
                              : QStringLiteral("sospendere SINTROM e prendere ")) +
                        code.mid(1) + QStringLiteral(" gtt di vit. K "),
                    QStringLiteral("0.gif")};
        }
        const TabletText t = warfarin ? TabletCode::warfarin(code) : TabletCode::acenocoumarolLetters(code);
        return {t.line(doseColumn), warfarin ? t.picture : QString()};
    };

    if (first.startsWith(QLatin1Char('a')) || first.startsWith(QLatin1Char('b'))) {
        const int period = first.startsWith(QLatin1Char('a')) ? 2 : 3;
        for (int day = 1; day <= s.manual_days; ++day) {
            const QString code = codes.value(1 + (day - 1) % period);
            const auto [text, picture] = describe(code, day <= 7);
            addLine(s.start_date.addDays(day - 1), code, text, picture, false);
        }
    } else if (first.startsWith(QLatin1Char('k'))) {
        const auto [text, picture] = describe(first, true);
        // The page spells the drops out for a warfarin patient.
        const QString pageText = warfarin ? QStringLiteral("sospendere COUMADIN e prendere ") + first.mid(1) +
                                                QStringLiteral(" gocce di vit. K")
                                          : text;
        addLine(s.start_date, first, text, picture, true, pageText);
        // The six codes after the vitamin-K day repeat for the days beyond them.
        for (int j = 1; j <= s.manual_days; ++j) {
            const QString code = codes.value(1 + (j - 1) % 6);
            const auto [t, p] = describe(code, j < 7);
            addLine(s.start_date.addDays(j), code, t, p, false);
        }
    } else {
        for (int day = 1; day <= s.manual_days; ++day) {
            const QString code = codes.value((day - 1) % 7);
            const auto [text, picture] = describe(code, day <= 7);
            addLine(s.start_date.addDays(day - 1), code, text, picture, false);
        }
    }
    m_schedule += QStringLiteral("prossimo controllo: ");
}
