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

// The readings window: copying, printing and the stored report.

using namespace rilievi;

// ---------------------------------------------------------------------------------------
// Copy, print, report

void RilieviWindow::copyGrid()
{
    QGuiApplication::clipboard()->setText(Readings::gridText(shownRows(), m_separator));
    m_prompter.inform(QStringLiteral("il contenuto della griglia rilievi è disponibile negli appunti") + cr +
                      QStringLiteral("aprire l'applicazione di destinazione ed incollare"));
}

QString RilieviWindow::printerName() const
{
    if (!m_printerName.isEmpty())
        return m_printerName;
    return QPrinterInfo::defaultPrinterName();
}

QPrinter *RilieviWindow::printer()
{
    if (m_printerProvider)
        return m_printerProvider();
    m_defaultPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printerName().isEmpty())
        m_defaultPrinter->setPrinterName(printerName());
    return m_defaultPrinter.get();
}

QStringList RilieviWindow::patientLines() const
{
    QString first;
    if (m_patient) {
        const bool woman = m_patient->sex.trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
        const std::optional<int> age = PatientLoader::completedYears(m_patient->birthDate, m_clock.today());
        first = (woman ? QStringLiteral(" Sig.ra ") : QStringLiteral(" Sig. ")) + m_patient->completo +
                (woman ? QStringLiteral("  nata il  ") : QStringLiteral("  nato il  ")) +
                m_patient->birthDate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   anni  ") +
                (age ? QString::number(*age) : QString());
    }
    return {first, QString(),
            QStringLiteral("problema: [") + (m_patient ? m_patient->indication : QString()) +
                QStringLiteral("]"),
            m_status[RangeLabel]->text(),
            m_status[PeriodLabel]->text() + QStringLiteral(" con una ") + m_status[CoverageLabel]->text()};
}

void RilieviWindow::printText()
{
    const QString name = m_patient ? m_patient->completo : QString();
    if (m_prompter.ask({QStringLiteral("Stampare la scheda di ") + name +
                            QStringLiteral(" e i rilievi relativi su ") + printerName() + QStringLiteral("?"),
                        QString(), PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    // The card lists every reading of the patient by date, whatever the list shows.
    QList<Reading> all = Readings::forPatient(m_archive.db(), m_patientId);
    std::reverse(all.begin(), all.end());
    if (!RilieviPrinting::printCard(*target, patientLines(), all, m_separator))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::printGraph()
{
    const QString name = m_patient ? m_patient->completo : QString();
    if (m_prompter.ask({QStringLiteral("Stampare grafico rilievi di ") + name + QStringLiteral(" su ") +
                            printerName() + QStringLiteral("?"),
                        QString(), PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    if (!RilieviPrinting::printGraph(*target, m_graph->graph(), m_graph->font(), m_separator, patientLines()))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::printWindow()
{
    if (m_prompter.ask({QStringLiteral("Stampo la finestra corrente?"),
                        QStringLiteral("Conferma stampa su ") + printerName(), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    if (!RilieviPrinting::printWindow(*target, *this))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::showReport()
{
    const int row = m_grid->currentRow();
    const QList<Reading> rows = shownRows();
    if (row < 0 || row >= rows.size())
        return;
    const int codice = rows.at(row).codice;
    const std::optional<QString> stored = Readings::storedReport(m_archive.db(), codice);
    if (!stored)
        return; // deleted meanwhile
    if (m_reportOpener) {
        m_reportOpener(codice, *stored);
        return;
    }
    auto *viewer = new RilieviReportViewer(*stored, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}
