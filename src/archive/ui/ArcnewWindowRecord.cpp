#include "ArcnewWindow.h"
#include "ArcnewWindowParts.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "ArchiveDb.h"
#include "ArcnewNotes.h"
#include "Clock.h"
#include "CuePlayer.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "PatientRecordStore.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"
#include "WindowPlacement.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

// The patient window: opening a record and saving it.

using namespace arcnew;

// ---------------------------------------------------------------------------------------
// Opening

void ArcnewWindow::fillIndications()
{
    m_indications = m_indicationStore.all();
    m_indication->clear();
    for (const Indication &i : m_indications)
        m_indication->addItem(i.patologia);
    if (!m_indications.isEmpty()) {
        m_indication->setCurrentIndex(0);
        chooseIndication(0);
    }
}

void ArcnewWindow::chooseIndication(int index)
{
    if (index < 0 || index >= m_indications.size())
        return;
    const Indication &i = m_indications.at(index);
    m_range[0]->setText(number(i.min));
    m_range[1]->setText(number(i.target));
    m_range[2]->setText(number(i.max));
}

void ArcnewWindow::startNew()
{
    m_mode = PatientWindowMode::New;
    m_loaded.reset();
    m_previousId.clear();
    m_result.reset();
    fillIndications();
    m_status[0]->setChecked(true);
    setMillewinLink({}); // a patient typed in directly carries no link
    setProblems({});
    m_shownIndication = m_indication->currentText();
    m_text1[0]->setFocus();
}

bool ArcnewWindow::startEdit(const QString &id)
{
    m_mode = PatientWindowMode::Edit;
    m_result.reset();
    fillIndications();
    m_status[0]->setChecked(true);
    m_millewinMark->hide();
    QString error;
    m_loaded = PatientRecordStore(m_archive).load(id, &error);
    if (!m_loaded) {
        // A row that cannot be read is not a patient deleted meanwhile.
        if (!error.isEmpty())
            FailureReport::show(
                m_prompter, m_log, QStringLiteral("arcnew:carica"),
                {QStringLiteral("Errore di lettura dell'archivio: non è stato possibile leggere la "
                                "scheda del paziente.\n(") +
                     error + QLatin1Char(')'),
                 QStringLiteral("Errore di lettura dell'archivio"), PromptButtons::Ok, PromptIcon::Critical});
        else
            m_prompter.inform(QStringLiteral("Il paziente non è più presente in archivio."), QString(),
                              PromptIcon::Warning);
        return false;
    }
    m_previousId = id;
    showRecord(*m_loaded);
    setMillewinLink(
        {m_loaded->milleImport, m_loaded->milleCodice, m_loaded->milleUserId, m_loaded->milleProblemCode});
    m_shownIndication = m_indication->currentText();
    m_selectOnFocus = m_text1[0];
    m_text1[0]->setFocus();
    m_text1[0]->selectAll();
    return true;
}

void ArcnewWindow::showRecord(const PatientRecord &r)
{
    m_millewinMark->setVisible(r.milleImport);
    m_text1[0]->setText(r.cognome);
    m_text1[1]->setText(r.nome);
    m_sex[r.sesso == QLatin1String("M") ? 0 : 1]->setChecked(true);
    m_text1[kBirthBox]->setText(r.nascita.isValid() ? r.nascita.toString(QStringLiteral("dd-MM-yyyy"))
                                                    : QString());
    m_text1[3]->setText(r.indirizzo);
    m_text1[kEmailBox]->setText(r.email);
    m_text1[kCapBox]->setText(r.cap);
    m_text1[6]->setText(r.comune);
    m_text1[7]->setText(r.provincia);
    m_text1[8]->setText(r.telefono);
    m_text1[9]->setText(r.cellulare);
    m_indication->setEditText(r.diagnosi);
    // Rows made before the tax code had a column of its own hold it only as the id: show
    // the id rather than an empty box, which would make the doctor type it again.
    const QString taxCode = r.taxCode.trimmed();
    m_text1[kTaxCodeBox]->setText(taxCode.isEmpty() ? r.id.trimmed() : taxCode);
    m_range[0]->setText(number(r.min));
    m_range[1]->setText(number(r.target));
    m_range[2]->setText(number(r.max));
    m_measure[0]->setText(r.weight ? number(*r.weight) : QString());
    m_measure[1]->setText(r.height ? number(*r.height) : QString());
    updateBmi();
    m_drug[r.acenocoumarol ? 1 : 0]->setChecked(true);
    m_check[0]->setChecked(r.noQuarters);
    m_check[1]->setChecked(r.alwaysAvailable);
    // An acenocoumarol patient without the flag uses only 4 mg tablets, as loading reads
    // him: saving the window must not switch that off behind the doctor's back.
    m_check[2]->setChecked(r.fourMgOnly.value_or(r.acenocoumarol));
    m_check[2]->setEnabled(r.acenocoumarol);
    m_notes->setStored(r.commenti);
    m_status[r.active ? 0 : 1]->setChecked(true);
}

void ArcnewWindow::updateBmi()
{
    const std::optional<double> weight = PatientRecordCheck::measure(m_measure[0]->text());
    const std::optional<double> height = PatientRecordCheck::measure(m_measure[1]->text());
    const std::optional<double> bmi = weight && height ? bodyMassIndex(*weight, *height) : std::nullopt;
    m_bmi->setText(bmi ? NumberFormat::pattern(*bmi, QStringLiteral("##.##"), m_separator) : QString());
}

std::optional<ArcnewResult> ArcnewWindow::run()
{
    exec();
    return m_result;
}

// ---------------------------------------------------------------------------------------
// Saving

PatientForm ArcnewWindow::form() const
{
    PatientForm f;
    f.cognome = m_text1[0]->text();
    f.nome = m_text1[1]->text();
    f.nascita = m_text1[kBirthBox]->text();
    f.sesso = m_sex[0]->isChecked()   ? QStringLiteral("M")
              : m_sex[1]->isChecked() ? QStringLiteral("F")
                                      : QString();
    f.indirizzo = m_text1[3]->text();
    f.email = m_text1[kEmailBox]->text();
    f.cap = m_text1[kCapBox]->text();
    f.comune = m_text1[6]->text();
    f.provincia = m_text1[7]->text();
    f.telefono = m_text1[8]->text();
    f.cellulare = m_text1[9]->text();
    f.taxCode = m_text1[kTaxCodeBox]->text();
    f.diagnosi = m_indication->currentText();
    f.min = m_range[0]->text();
    f.target = m_range[1]->text();
    f.max = m_range[2]->text();
    if (m_drug[0]->isChecked() || m_drug[1]->isChecked())
        f.acenocoumarol = m_drug[1]->isChecked();
    f.noQuarters = m_check[0]->isChecked();
    f.alwaysAvailable = m_check[1]->isChecked();
    f.fourMgOnly = m_check[2]->isChecked();
    f.active = m_status[0]->isChecked();
    f.commenti = m_notes->stored();
    f.weight = m_measure[0]->text();
    f.height = m_measure[1]->text();
    return f;
}

void ArcnewWindow::focusField(PatientField field)
{
    QWidget *w = nullptr;
    switch (field) {
    case PatientField::None:
        return;
    case PatientField::Surname:
        w = m_text1[0];
        break;
    case PatientField::Name:
        w = m_text1[1];
        break;
    case PatientField::BirthDate:
        w = m_text1[kBirthBox];
        break;
    case PatientField::Sex:
        w = m_sex[0];
        break;
    case PatientField::Min:
        w = m_range[0];
        break;
    case PatientField::Target:
        w = m_range[1];
        break;
    case PatientField::Max:
        w = m_range[2];
        break;
    case PatientField::Drug:
        w = m_drug[0];
        break;
    case PatientField::Cap:
        w = m_text1[kCapBox];
        break;
    case PatientField::TaxCode:
        w = m_text1[kTaxCodeBox];
        break;
    }
    w->setFocus(Qt::OtherFocusReason);
}

bool ArcnewWindow::salvaEdEsci()
{
    const PatientForm f = form();
    const QDate today = m_clock.today();
    const PatientCheck check = verifica_input(f, today);
    if (!check.valid()) {
        m_prompter.inform(check.message);
        focusField(check.focus);
        return false;
    }
    PatientRecord record =
        PatientRecordCheck::record(f, check, m_loaded.value_or(PatientRecord()), today, m_doctorCode);
    record.milleImport = m_link.milleImport;
    record.milleCodice = m_link.codice;
    record.milleUserId = m_link.userid;
    record.milleProblemCode = m_link.problemCode;
    const PatientSaveOutcome out = PatientRecordStore(m_archive).salva_record(m_mode, m_previousId, record);
    switch (out.result) {
    case PatientSaveResult::Saved:
        m_result = ArcnewResult{record.id, true, record, m_previousId};
        accept();
        return true;
    case PatientSaveResult::DuplicateId:
        m_prompter.inform(duplicateIdMessage());
        if (m_mode == PatientWindowMode::New) {
            // Most likely the patient is in the archive already: the main window loads him.
            m_result = ArcnewResult{record.id, false, {}, {}};
            accept();
            return true;
        }
        focusField(PatientField::TaxCode);
        return false;
    case PatientSaveResult::NotFound:
        m_prompter.inform(
            QStringLiteral("Il paziente non è più presente in archivio: le modifiche non sono state "
                           "salvate."),
            QString(), PromptIcon::Warning);
        return false;
    case PatientSaveResult::Failed:
        break;
    }
    FailureReport::show(m_prompter, m_log, QStringLiteral("arcnew:salva"),
                        {QStringLiteral("Il record non è stato salvato: errore del database.\n") + out.error,
                         QString(), PromptButtons::Ok, PromptIcon::Critical});
    return false;
}

void ArcnewWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
