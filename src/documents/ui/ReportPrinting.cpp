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

Outcome askAndPrint(const QString &deviceName, Prompter &prompter, const std::function<Outcome(QString *error)> &job)
{
    if (prompter.ask({question(deviceName), QStringLiteral("stampa"), PromptButtons::YesNoCancel,
                      PromptIcon::Question}) != PromptAnswer::Yes)
        return Outcome::Declined;
    QString error;
    const Outcome outcome = job(&error);
    if (outcome == Outcome::Failed)
        prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
    return outcome;
}

Outcome print(const QTextDocument &document, const QString &deviceName, const PageMargins &margins,
              Prompter &prompter)
{
    return askAndPrint(deviceName, prompter, [&](QString *error) {
        std::unique_ptr<QPrinter> printer = PrinterChoice::open(deviceName, prompter, error);
        if (!printer)
            return error->isEmpty() ? Outcome::Declined : Outcome::Failed;
        return RichTextPrinter::print(document, *printer, margins, error) > 0 ? Outcome::Printed : Outcome::Failed;
    });
}

} // namespace ReportPrinting
