#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Prompter;
class QPrinter;

/// The printers the program prints on: the system's printers by device name, and "File
/// PDF", which writes the pages into a PDF file chosen at each print.
namespace PrinterChoice {

/// The name of the PDF file printer.
QString pdfName();

/// The device names of the installed printers, then "File PDF".
QStringList deviceNames();

/// The system's default printer, or "File PDF" when the system has none.
QString defaultName();

/// `SelectPrinter`: true when a printer with this device name is installed (or it is the
/// PDF file printer).
bool SelectPrinter(const QString &deviceName);

/// A printer for the device name, ready to print. For "File PDF" the doctor chooses the
/// file (nothing when he cancels). Nothing, with the reason in `error`, for a device that
/// is not installed.
std::unique_ptr<QPrinter> open(const QString &deviceName, Prompter &prompter, QString *error = nullptr);

} // namespace PrinterChoice
