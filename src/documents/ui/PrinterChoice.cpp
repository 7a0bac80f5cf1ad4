#include "PrinterChoice.h"

#include "Prompter.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace PrinterChoice {

QString pdfName()
{
    return QStringLiteral("File PDF");
}

QStringList deviceNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeAll(pdfName());
    names << pdfName();
    return names;
}

QString defaultName()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? pdfName() : name;
}

bool SelectPrinter(const QString &deviceName)
{
    return !deviceName.isEmpty() && deviceNames().contains(deviceName);
}

std::unique_ptr<QPrinter> open(const QString &deviceName, Prompter &prompter, QString *error)
{
    if (deviceName == pdfName()) {
        const std::optional<QString> file =
            prompter.chooseFile(QStringLiteral("Stampa su file PDF"), QStringLiteral("file PDF (*.pdf)"), true);
        if (!file || file->trimmed().isEmpty())
            return nullptr;
        QString path = file->trimmed();
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(path);
        printer->setDocName(QStringLiteral("Velk"));
        return printer;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("stampante non disponibile: ") + deviceName;
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Velk"));
    return printer;
}

} // namespace PrinterChoice
