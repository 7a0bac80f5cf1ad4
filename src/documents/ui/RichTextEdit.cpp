#include "RichTextEdit.h"

#include "RtfReader.h"

#include <QContextMenuEvent>
#include <QMimeData>

namespace {

QByteArray rtfOf(const QMimeData *source)
{
    for (const char *type : {"text/rtf", "application/rtf", "text/richtext"})
        if (source->hasFormat(QLatin1String(type)))
            return source->data(QLatin1String(type));
    return {};
}

} // namespace

RichTextEdit::RichTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return !rtfOf(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData *source)
{
    const QByteArray rtf = rtfOf(source);
    if (rtf.isEmpty()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    RtfReader::insert(RtfReader::decode(rtf), cursor);
    setTextCursor(cursor);
}

void RichTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
    event->accept();
}
