#pragma once

#include "PrintSettings.h"

#include <QString>
#include <functional>

class Prompter;
class QTextDocument;

/// Printing a report of rich text on a named printer, after the doctor's yes.
namespace ReportPrinting {

enum class Outcome {
    Printed,  ///< the pages went to the printer
    Declined, ///< the doctor answered other than Yes, or cancelled the PDF file
    Failed,   ///< the printer failed; the doctor was told
};

/// Asks "Stampare il referto su " + the device name + "?" (title "stampa", Yes/No/Cancel)
/// and on Yes prints the document page by page inside the margins. A failure shows
/// "problemi con la stampante..." and the reason.
Outcome print(const QTextDocument &document, const QString &deviceName, const PageMargins &margins,
              Prompter &prompter);

/// Asks "Stampare il referto su " + the device name + "?" (title "stampa", Yes/No/Cancel)
/// and on Yes runs `job`; a failure it reports shows "problemi con la stampante..." and
/// the reason.
Outcome askAndPrint(const QString &deviceName, Prompter &prompter, const std::function<Outcome(QString *error)> &job);

/// The question asked before printing on `deviceName`.
QString question(const QString &deviceName);

} // namespace ReportPrinting
