#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

/// What leaves Velk towards the desktop's mail and telephone programs: the addresses
/// and texts, built here so that they can be checked without a desktop.
namespace Dispatch {

/// True for an address that names one mailbox and nothing more: text before and after
/// one "@", no blanks, no line breaks, and none of the characters that would add header
/// fields or recipients to a mail address ("?", "&", "#", "%", ",", ";", "<", ">",
/// quotes); it may not start with "-" (it would read as an option).
bool mailAddressAcceptable(const QString &address);

/// The subject of the report's e-mail: the doctor's name + " - Trattamento
/// Anticoagulante -  " + today in the long Italian form ("domenica 13 dicembre 2026").
QString mailSubject(const QString &doctorName, const QDate &today);

/// "mailto:" + address + "?subject=" + the subject with its blanks, accents and
/// reserved characters percent-encoded; empty for an address that is not acceptable.
QString mailtoAddress(const QString &address, const QString &subject);

/// The arguments of `xdg-email` for a new message to `address` with `subject` and the
/// file `attachment` attached (none when empty); empty for an address that is not
/// acceptable.
QStringList xdgEmailArguments(const QString &address, const QString &subject, const QString &attachment);

/// The question shown before the report is sent; `withAttachment` adds the line telling
/// that the report goes attached as a PDF file.
QString mailQuestion(const QString &fullName, const QString &address, bool withAttachment);

/// True when a telephone number is long enough to be called: more than 7 characters
/// once trimmed.
bool telephoneUsable(const QString &number);

/// "tel:" + the number's digits, with its leading "+" when it has one; blanks, dots,
/// dashes, slashes and brackets between the digits are dropped. Nothing for a number
/// that is too short, holds other characters or has a "+" anywhere but in front.
std::optional<QString> telAddress(const QString &number);

/// The name of the PDF file of a report sent by e-mail: the patient's name reduced to
/// letters, digits and "_", then the date and time ("ROSSI_MARIO_20261213_1405.pdf").
QString reportFileName(const QString &fullName, const QDateTime &now);

} // namespace Dispatch
