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

// The readings window: its figures, the coverage and the graph.

using namespace rilievi;

void RilieviWindow::showStatistics()
{
    const ReadingStatistics s = Readings::statistics(m_readings);
    const QString pattern = QStringLiteral("##0.##");
    auto deviation = [&](const std::optional<double> &sd) {
        // One reading has no deviation: nothing is written after "STDdev: ".
        return sd ? NumberFormat::pattern(*sd, pattern, m_separator) : QString();
    };
    m_status[InrLabel]->setText(QStringLiteral("media INR  : ") +
                                NumberFormat::pattern(s.meanInr, pattern, m_separator) +
                                QStringLiteral(" STDdev: ") + deviation(s.sdInr));
    m_status[DoseLabel]->setText(QStringLiteral("media dose : ") +
                                 NumberFormat::pattern(s.meanDose, pattern, m_separator) +
                                 QStringLiteral(" STDdev: ") + deviation(s.sdDose));
}

void RilieviWindow::showCoverage()
{
    const float min = m_patient ? m_patient->min : 0;
    const float max = m_patient ? m_patient->max : 0;
    // A reading without an INR is listed for the doctor to correct, but counts in no figure.
    QList<CoverageReading> readings;
    for (const Reading &r : m_readings)
        if (r.data.isValid() && r.valore)
            readings.append({r.data, float(*r.valore)});
    const std::optional<Coverage> c = check_copertura(readings, min, max);
    if (!c) {
        m_status[CoverageLabel]->setText(QStringLiteral("copertura terap. : n.d."));
        m_status[AboveMaxLabel]->clear();
        m_status[InRangeLabel]->clear();
        m_status[PeriodLabel]->setText(QStringLiteral("intervallo: n.d."));
        m_status[TimeInRangeLabel]->setText(QStringLiteral("TTR Rosendaal: n.d."));
        return;
    }
    const double above = 100.0 * c->daysAboveMax / double(c->totalDays);
    const qsizetype count = readings.size();
    m_status[CoverageLabel]->setText(QStringLiteral("copertura  : ") + figure(c->coverage) +
                                     QStringLiteral(" %"));
    m_status[AboveMaxLabel]->setText(QStringLiteral("> inr max : ") + figure(above) + QStringLiteral(" % "));
    m_status[InRangeLabel]->setText(QStringLiteral("in range: ") + figure(double(c->coverage) - above) +
                                    QStringLiteral(" % "));
    // n readings have n - 1 intervals between them.
    m_status[PeriodLabel]->setText(QStringLiteral("rilievi: ") + QString::number(count) +
                                   QStringLiteral(" periodo: ") + QString::number(c->totalDays) +
                                   QStringLiteral(" intervallo tra rilievi: ") +
                                   figure(double(c->totalDays) / double(count - 1)));
    m_status[TimeInRangeLabel]->setText(QStringLiteral("TTR Rosendaal: ") + figure(c->timeInRange.percent) +
                                        QStringLiteral(" %"));
}

QString RilieviWindow::figure(double value) const
{
    // "##.#" writes a zero as a lone separator; the doctor reads 0.
    const QString text = NumberFormat::pattern(value, QStringLiteral("##.#"), m_separator);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }) ? text
                                                                                        : QStringLiteral("0");
}

QString RilieviWindow::number(double value) const
{
    return Readings::numberCell(value, m_separator);
}

QString RilieviWindow::number(const std::optional<double> &value) const
{
    return Readings::numberCell(value, m_separator);
}

void RilieviWindow::drawGraph()
{
    write(QStringLiteral(">[rilievi:graph]graph avviata"));
    write(QStringLiteral(">[rilievi:graph]recupero dati da lbox5..."));
    QList<double> inr;
    for (auto r = m_readings.crbegin(); r != m_readings.crend(); ++r)
        if (r->valore)
            inr.append(*r->valore);
    write(QStringLiteral(">[rilievi:graph]eseguito. Valori: ") + QString::number(inr.size()));
    for (int part = 1; part <= 4; ++part)
        write(QStringLiteral(">[rilievi:graph]plot grafico: parte %1").arg(part));
    m_graph->setReadings(inr, m_patient ? m_patient->min : 0, m_patient ? m_patient->max : 0);
    write(QStringLiteral(">[rilievi:graph]plot grafico: completato"));
}
