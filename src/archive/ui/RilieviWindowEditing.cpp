#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "RilieviWindow.h"
#include "RilieviWindowParts.h"

#include "ArchiveDb.h"
#include "Clock.h"
#include "Coverage.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "Paths.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "ReadingsGraphView.h"
#include "RilieviPrinting.h"
#include "RilieviReportViewer.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>

// The readings window: editing a reading, and the keys of its boxes.

using namespace rilievi;

// ---------------------------------------------------------------------------------------
// Editing

void RilieviWindow::setEdited(int codice)
{
    m_editedCodice = codice;
    if (codice == 0)
        m_editedRow->clear();
    // UPDATE has nothing to save into until a row is chosen.
    m_commands[UpdateCommand]->setEnabled(codice != 0);
}

void RilieviWindow::editRow(int row)
{
    const QList<Reading> rows = shownRows();
    if (row < 0 || row >= rows.size())
        return;
    m_cues.play(1);
    const Reading &r = rows.at(row);
    m_boxes[0]->setText(r.data.toString(QStringLiteral("dd/MM/yyyy")));
    m_boxes[1]->setText(number(r.valore));
    m_boxes[2]->setText(number(r.dosePre));
    m_boxes[3]->setText(number(r.doseNew));
    setEdited(r.codice);
    m_editedRow->setText(QStringLiteral("riga n. ") + QString::number(row + 1));
}

void RilieviWindow::insertReading()
{
    submit(false);
}

void RilieviWindow::updateReading()
{
    if (m_editedCodice == 0)
        return;
    submit(true);
}

void RilieviWindow::submit(bool update)
{
    const auto checked =
        Readings::check({m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(), m_boxes[3]->text()});
    if (const auto *refusal = std::get_if<ReadingRefusal>(&checked)) {
        m_prompter.inform(refusal->message);
        focusBox(int(refusal->box));
        afterButton();
        return;
    }
    const ReadingValues &values = std::get<ReadingValues>(checked);
    QString error;
    if (update) {
        const int changed = Readings::update(m_archive.db(), m_patientId, m_editedCodice, values, &error);
        if (changed < 0) {
            reportWriteError(error);
        } else if (changed == 0) {
            // Deleted meanwhile (another workstation): nothing to save into.
            setEdited(0);
            m_prompter.inform(QStringLiteral("il rilievo non è più presente in archivio"));
        } else {
            m_changed = true;
            m_prompter.inform(QStringLiteral("la tabella dei rilievi è stata aggiornata"));
        }
    } else if (!Readings::insert(m_archive.db(), m_patientId, values, &error)) {
        reportWriteError(error);
    } else {
        m_changed = true;
        m_prompter.inform(QStringLiteral("Il nuovo rilievo è stato inserito"));
    }
    afterButton();
}

void RilieviWindow::reportWriteError(const QString &error)
{
    FailureReport::show(m_prompter, m_log, QStringLiteral("rilievi:salva"),
                        {QStringLiteral("errore archivio rilievi: ") + error, QString(), PromptButtons::Ok,
                         PromptIcon::Critical});
}

void RilieviWindow::clearBoxes()
{
    for (QLineEdit *box : m_boxes)
        box->clear();
    m_boxes[0]->setFocus();
    afterButton();
}

void RilieviWindow::deleteReading()
{
    const int row = m_grid->currentRow();
    const QList<Reading> rows = shownRows();
    if (row >= 0 && row < rows.size()) {
        const Reading r = rows.at(row);
        if (m_prompter.ask({QStringLiteral("cancellare il rilievo n. ") + QString::number(row + 1) +
                                QStringLiteral(" del ") + Readings::dateCell(r.data) + QStringLiteral("?"),
                            QStringLiteral("Modifica non reversibile su archivio"), PromptButtons::YesNo,
                            PromptIcon::Question}) == PromptAnswer::Yes) {
            QString error;
            const int deleted = Readings::remove(m_archive.db(), m_patientId, r.codice, &error);
            if (deleted < 0)
                reportWriteError(error);
            if (deleted > 0) {
                m_changed = true;
                if (r.codice == m_editedCodice)
                    setEdited(0);
            }
        }
    }
    afterButton();
}

void RilieviWindow::showInfo()
{
    m_prompter.inform(
        QStringLiteral("Questo riquadro offre la possibilità di modificare o eliminare i RILIEVI listati ") +
        QStringLiteral("nella griglia. Non è possibile aggiungerne di nuovi, funzione riservata al modulo ") +
        QStringLiteral("principale. Per attivare la funzione di editing occorre eseguire un doppio click "
                       "sulla riga ") +
        QStringLiteral("desiderata nella griglia sopra. Quindi, eseguite le modifiche, premere [salva]") +
        QStringLiteral("Per l'eliminazione verrà richiesta una conferma."));
    afterButton();
}

void RilieviWindow::afterButton()
{
    fillList();
}

void RilieviWindow::focusBox(int box)
{
    m_boxes[box]->setFocus();
    m_boxes[box]->selectAll();
}

void RilieviWindow::chooseDate()
{
    const QDate initial = Readings::parseDate(m_boxes[0]->text()).value_or(m_clock.today());
    if (const std::optional<QDate> chosen = m_prompter.chooseDate(initial))
        m_boxes[0]->setText(chosen->toString(QStringLiteral("dd/MM/yyyy")));
}

// ---------------------------------------------------------------------------------------
// Keys

bool RilieviWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyPress = event->type() == QEvent::KeyPress;
    auto *key =
        keyPress || event->type() == QEvent::ShortcutOverride ? static_cast<QKeyEvent *>(event) : nullptr;
    const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (watched == m_grid && key) {
        // On the list, Ctrl+C copies the whole list, not the cell under the cursor.
        if (key->matches(QKeySequence::Copy) || (enter && keyPress) || (key->key() == Qt::Key_Delete)) {
            if (!keyPress) {
                event->accept();
                return true;
            }
            if (key->matches(QKeySequence::Copy))
                copyGrid();
            else if (enter)
                editRow(m_grid->currentRow());
            else
                deleteReading();
            return true;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (watched != m_boxes[i])
            continue;
        if (i == 0 && event->type() == QEvent::MouseButtonDblClick) {
            chooseDate();
            return true;
        }
        if (!keyPress)
            break;
        if (enter) {
            m_cues.play(1);
            if (i < 3)
                m_boxes[i + 1]->setFocus();
            else
                m_commands[InsertCommand]->setFocus();
            return true;
        }
        if (i > 0 && numberKey(m_boxes[i], key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool RilieviWindow::numberKey(QLineEdit *box, QKeyEvent *key)
{
    if (key->text() != QLatin1String(".") && key->text() != QLatin1String(","))
        return false;
    // A typed point or comma becomes the user's separator; a second one is refused.
    QString rest = box->text();
    if (box->hasSelectedText())
        rest.remove(box->selectionStart(), box->selectedText().size());
    if (rest.contains(m_separator)) {
        m_cues.play(3);
        return true;
    }
    box->insert(QString(m_separator));
    return true;
}
