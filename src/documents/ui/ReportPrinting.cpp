#include "ReportPrinting.h"

#include "PrinterChoice.h"
#include "Prompter.h"
#include "RichTextPrinter.h"

#include <QPrinter>

namespace ReportPrinting {

QString question(const QString &deviceName)
{
    return QStringLiteral("Stampare il referto su ") + deviceName + QStringLiteral("?");
}

Outcome print(const QTextDocument &document, const QString &deviceName, const PageMargins &margins,
              Prompter &prompter)
{
    if (prompter.ask({question(deviceName), QStringLiteral("stampa"), PromptButtons::YesNoCancel,
                      PromptIcon::Question}) != PromptAnswer::Yes)
        return Outcome::Declined;
    QString error;
    std::unique_ptr<QPrinter> printer = PrinterChoice::open(deviceName, prompter, &error);
    if (printer && RichTextPrinter::print(document, *printer, margins, &error) > 0)
        return Outcome::Printed;
    if (!printer && error.isEmpty())
        return Outcome::Declined;
    prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
    return Outcome::Failed;
}

} // namespace ReportPrinting
