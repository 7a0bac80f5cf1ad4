#include "ProtocolCommands.h"

#include "ChirurgiaWindow.h"
#include "DistributionTables.h"
#include "HeparinCatalogue.h"
#include "HeparinUpdate.h"
#include "MainWindowUi.h"
#include "MillewinDrugTable.h"
#include "MillewinHeparins.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PatientLoader.h"
#include "Prompter.h"
#include "ProtocolPage.h"
#include "ReportText.h"
#include "ReportWorkflow.h"
#include "RichTextEdit.h"
#include "ServiceDb.h"
#include "Session.h"
#include "SurgeryEntry.h"
#include "SurgeryPlan.h"
#include "SurgeryProtocol.h"
#include "SurgeryReading.h"
#include "SurgeryRestart.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The text view takes a protocol's document as plain text in the report font, with the
// report's tab stops.
void fillTextView(QTextDocument &document, const QString &text, const PrintSettings &print)
{
    document.clear();
    const QTextCharFormat format = ReportText::reportFormat(print.font);
    QTextCursor cursor(&document);
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
    ReportText::setTabStops(document, print.tabStops);
}

} // namespace

ProtocolCommands::ProtocolCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                                   ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_report(report), m_window(window),
      m_millewin(std::make_unique<MillewinHeparins>(session.millewin))
{
    if (session.service())
        m_tables = std::make_unique<SqlDistributionTables>(session.service()->db());
    m_services.prompter = &prompter;
    m_services.cues = &cues;
    m_services.log = &session.log();
    m_services.settings = &session.settings();
    m_services.clock = &session.clock();
    m_services.decimalSeparator = session.decimalSeparator();

    auto on = [this](const char *name, auto slot) {
        QAction *a = m_ui.action(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(true);
    };
    on("avvio_ordinario", [this] { avvio(InitiationScheme::Standard); });
    on("avvio_rapido", [this] { avvio(InitiationScheme::Rapid); });
    on("chirurgia", &ProtocolCommands::sospensione);
    on("aggiornamento_prontuario", &ProtocolCommands::aggiornaProntuario);
}

ProtocolCommands::~ProtocolCommands() = default;

ProtocolPageInputs ProtocolCommands::pageInputs(bool acenocoumarol) const
{
    const Session &s = m_session;
    ProtocolPageInputs in;
    in.heading = s.config.engine.messages[0].text;
    in.message4 = s.config.engine.messages[4].text;
    in.logo = s.config.logo;
    in.logoPath = s.config.logoFile;
    in.patientName = s.pazienteCaricato ? s.patient.fullName : m_ui.name->text().trimmed();
    in.sex = s.pazienteCaricato ? s.patient.sex : QString();
    in.acenocoumarol = acenocoumarol;
    in.doctorName = s.doctorName;
    in.now = s.clock().now();
    return in;
}

// ---------------------------------------------------------------------------------------
// Starting a therapy

void ProtocolCommands::avvio(InitiationScheme scheme)
{
    Session &s = m_session;
    const bool acenocoumarol = m_ui.drug[1]->isChecked();
    const ProtocolPageInputs pageIn = pageInputs(acenocoumarol);
    const ProtocolPage page(s.htmlLayout, pageIn);

    InitiationInputs in;
    in.scheme = scheme;
    in.ageText = m_ui.inputs[3]->text();
    in.targetText = m_ui.target->text();
    in.drug = acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    in.patientName = pageIn.patientName;
    in.today = s.clock().today();
    in.heading = pageIn.heading;
    in.doctorName = s.doctorName;
    in.layout = s.config.engine.layout;
    in.separator = s.decimalSeparator();
    const std::optional<InitiationDocument> doc = TherapyInitiation::compose(in, page);
    if (!doc) {
        m_prompter.inform(TherapyInitiation::ageRefusal());
        m_ui.inputs[3]->setFocus();
        return;
    }
    // The document takes the place of the report on screen: an unprinted one is offered
    // for storing first.
    if (!m_report.richiedi_salvataggio())
        return;
    m_report.clearReport();
    fillTextView(*m_ui.report->document(), doc->text, s.config.print);

    CalcState &c = s.calc;
    c.beginCalculation();
    c.drug = in.drug;
    c.target_inr = doc->target;
    c.last_inr = 1;
    c.previous_inr = 1;
    c.current_dose = 0;
    c.new_dose = doc->weeklyDose;
    c.interval_days = doc->interval;
    c.next_control = doc->nextControl;
    m_ui.inputs[0]->setText(doc->doseField);
    m_ui.inputs[1]->setText(doc->inrField);
    m_ui.inputs[2]->setText(doc->inrField);

    // Stored once, now: printing it later stores nothing more.
    m_report.presentDocument(doc->page, true);
    m_report.salva_rilievo();
}

// ---------------------------------------------------------------------------------------
// Suspension for surgery

void ProtocolCommands::sospensione()
{
    Session &s = m_session;
    const SurgeryEntry entry =
        SurgeryEntry::check(s.pazienteCaricato, m_ui.inputs[1]->text(), m_ui.inputs[3]->text());
    if (!entry.ok) {
        m_prompter.inform(entry.refusal);
        return;
    }
    if (!s.service() || !m_tables)
        return;
    const PatientInHand &h = s.patient;
    const QDate today = s.clock().today();
    // The restart is a dose calculation: its target is held to the calculation's range.
    const float target = float(NumberFormat::parseOrZero(m_ui.target->text()));
    if (target < 1.5f || target > 4.5f) {
        m_prompter.inform(QStringLiteral("target INR  (") +
                              NumberFormat::general(target, s.decimalSeparator()) +
                              QStringLiteral(" )  fuori dal range previsto"),
                          QStringLiteral("Attenzione"), PromptIcon::Warning);
        m_ui.target->setFocus();
        return;
    }
    // The plan will take the place of the report on screen: an unprinted one is offered
    // for storing first.
    if (!m_report.richiedi_salvataggio())
        return;

    SurgeryPatient patient;
    patient.name = h.fullName;
    patient.male = h.sex == QLatin1String("M");
    patient.ageYears = PatientLoader::completedYears(h.birthDate, today).value_or(int(entry.age));

    const ProtocolPageInputs pageIn = pageInputs(h.drug == DrugKind::Acenocoumarol);
    const ProtocolPage page(s.htmlLayout, pageIn);
    std::optional<SurgeryPlan> plan;
    auto execute = [&](const SurgeryChoice &choice) {
        RestartInputs r;
        r.drug = h.drug;
        r.noQuarters = h.drug == DrugKind::Warfarin && m_ui.noQuarters->isChecked();
        r.fourMgOnly = h.fourMgOnly;
        r.storedDose = s.calc.stored_dose;
        r.previousInr = entry.previousInr;
        r.targetInr = target;
        r.rangeMin = h.min;
        r.rangeMax = h.max;
        r.age = entry.age;
        SurgeryPlanInputs in;
        in.today = today;
        in.surgery = choice.surgery;
        in.product = choice.productText;
        in.drug = h.drug;
        in.checkOnSurgeryDay = choice.checkOnSurgeryDay;
        in.checkBeforeHeparin = choice.checkBeforeHeparin;
        in.risk = choice.risk;
        in.highBleedingRisk = choice.highBleedingRisk;
        in.dosesADay = choice.dosesADay;
        in.schedule = choice.schedule;
        in.separatorLength = s.config.engine.layout.separatorLength;
        plan =
            pianifica_intervento(in, r, {s.model, s.config.engine, *m_tables, m_prompter, &s.clock()}, page);
        return plan.has_value();
    };

    HeparinCatalogue catalogue(s.service()->db());
    ChirurgiaWindow window(patient, catalogue, *m_millewin, m_services, execute, m_window);
    if (window.exec() != QDialog::Accepted || !plan)
        return; // cancelled: the report stays as it was

    m_report.clearReport();
    const QString text = SurgeryPlan::document(pageIn.heading, h.sex, h.fullName, *plan, today, s.doctorName);
    QTextDocument &document = *m_ui.report->document();
    fillTextView(document, text, s.config.print);
    const qsizetype title = document.toPlainText().indexOf(SurgeryPlan::title());
    if (title >= 0) {
        QTextCursor cursor(&document);
        cursor.setPosition(int(title));
        cursor.setPosition(int(title + SurgeryPlan::title().size()), QTextCursor::KeepAnchor);
        QTextCharFormat emphasis;
        emphasis.setFontPointSize(14);
        emphasis.setFontWeight(QFont::Bold);
        emphasis.setFontItalic(true);
        cursor.mergeCharFormat(emphasis);
    }

    CalcState &c = s.calc;
    c.beginCalculation();
    c.drug = h.drug;
    c.previous_inr = entry.previousInr;
    c.age = entry.age;
    c.target_inr = target;
    c.next_control = plan->controlDay;
    c.interval_days = int((c.start_date.isValid() ? c.start_date : today).daysTo(plan->controlDay));

    SurgeryReading reading;
    reading.lastStoredInr = h.lastReading ? float(h.lastReading->inr) : entry.previousInr;
    reading.controlDay = plan->controlDay;
    reading.interval = c.interval_days;
    m_report.presentDocument(
        SurgeryPlan::page(*plan, page), s.config.htmlReport, [this, reading](NewReading &r) {
            if (const std::optional<QString> refusal = reading.shape(r, m_ui.inputs[0]->text())) {
                m_prompter.inform(*refusal);
                m_ui.inputs[0]->setFocus();
                return false;
            }
            return true;
        });
}

// ---------------------------------------------------------------------------------------
// The heparin table

void ProtocolCommands::aggiornaProntuario()
{
    if (!m_session.service())
        return;
    HeparinCatalogue catalogue(m_session.service()->db());
    aggiorna_eparine(m_prompter, catalogue, *m_millewin);
}
