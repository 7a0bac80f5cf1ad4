/*
 * Decides by the leading "{\" whether a stored text is RTF and routes it to the RTF reader, or
 * treats it as plain text.
 */
#include "RichText.h"

#include "RtfReader.h"

#include <QTextDocument>

bool RichText::isRtf(QStringView text)
{
    return text.startsWith(u"{\\");
}

QString RichText::toPlainText(const QString &stored)
{
    return isRtf(stored) ? RtfReader::toPlainText(QStringView(stored)) : stored;
}

void RichText::load(const QString &stored, QTextDocument &document)
{
    if (isRtf(stored))
        RtfReader::read(QStringView(stored), document);
    else
        document.setPlainText(stored);
}
