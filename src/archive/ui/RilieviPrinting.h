#pragma once

#include "Readings.h"

#include <QFont>
#include <QStringList>

class QPrinter;
class QWidget;
class ReadingsGraph;

/// The readings browser's three printouts. Each returns false when the printer could not
/// be started.
namespace RilieviPrinting {

/// Readings printed on one page of the card; the column header comes again on each page.
constexpr int readingsPerPage = 40;

/// "stampa testo": the title, the patient's lines (from " Sig. " to the line with
/// " con una "), then every reading, oldest first, in the printer's columns.
bool printCard(QPrinter &printer, const QStringList &patientLines, const QList<Reading> &oldestFirst,
               QChar separator);

/// "stampa grafico": the graph at the top left, as large as on screen (smaller when the
/// page is narrower), then the patient's lines under it.
bool printGraph(QPrinter &printer, const ReadingsGraph &graph, const QFont &font, QChar separator,
                const QStringList &patientLines);

/// "Stampa finestra": the whole window, made to fit the page.
bool printWindow(QPrinter &printer, QWidget &window);

} // namespace RilieviPrinting
