#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

/// Texts the archive holds either as RTF or as plain text (the report, the notes).
namespace RichText {

/// True when the stored text is RTF: it begins with "{\".
bool isRtf(QStringView text);

/// The stored text without formats: RTF read as text, plain text as it is.
QString toPlainText(const QString &stored);

/// Fills the document with the stored text: RTF with its formats, plain text as plain text.
void load(const QString &stored, QTextDocument &document);

} // namespace RichText
