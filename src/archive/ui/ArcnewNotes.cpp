#include "ArcnewNotes.h"

#include "RichText.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The RTF flavours other programs put on the clipboard.
const char *const kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

} // namespace

ArcnewNotes::ArcnewNotes(QWidget *parent) : QTextEdit(parent)
{
    QFont base = document()->defaultFont();
    base.setPointSizeF(BaseSize);
    document()->setDefaultFont(base);
    setTabChangesFocus(false);
}

void ArcnewNotes::setStored(const QString &stored)
{
    RichText::load(stored, *document());
}

QString ArcnewNotes::stored() const
{
    return RtfWriter::write(*document());
}

double ArcnewNotes::sizeOf(const QTextCharFormat &format) const
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    return document()->defaultFont().pointSizeF();
}

bool ArcnewNotes::wholeSelection(const std::function<bool(const QTextCharFormat &)> &test) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return test(currentCharFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!test(fragment.charFormat()))
                return false;
        }
    }
    return true;
}

std::optional<double> ArcnewNotes::selectionSize() const
{
    std::optional<double> size;
    bool mixed = false;
    wholeSelection([&](const QTextCharFormat &f) {
        const double s = sizeOf(f);
        mixed = mixed || (size && *size != s);
        size = s;
        return true;
    });
    if (mixed)
        return std::nullopt;
    return size.value_or(sizeOf(currentCharFormat()));
}

void ArcnewNotes::merge(const QTextCharFormat &format)
{
    mergeCurrentCharFormat(format);
}

void ArcnewNotes::toggleBold()
{
    const bool allBold =
        wholeSelection([](const QTextCharFormat &f) { return f.fontWeight() > QFont::Normal; });
    QTextCharFormat f;
    f.setFontWeight(allBold ? QFont::Normal : QFont::Bold);
    merge(f);
}

void ArcnewNotes::toggleItalic()
{
    const bool allItalic = wholeSelection([](const QTextCharFormat &f) { return f.fontItalic(); });
    QTextCharFormat f;
    f.setFontItalic(!allItalic);
    merge(f);
}

void ArcnewNotes::grow()
{
    QTextCharFormat f;
    f.setFontPointSize(selectionSize().value_or(BaseSize) + 1);
    merge(f);
}

void ArcnewNotes::shrink()
{
    double size = selectionSize().value_or(BaseSize);
    if (size < 4)
        size = 4;
    QTextCharFormat f;
    f.setFontPointSize(size - 1);
    merge(f);
}

void ArcnewNotes::setColour(const QColor &colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    merge(f);
}

void ArcnewNotes::align(Qt::Alignment alignment)
{
    setAlignment(alignment);
}

void ArcnewNotes::removeFormatting()
{
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontPointSize(BaseSize);
    f.setForeground(QColor(Qt::black));
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontStrikeOut(false);
    f.setFontUnderline(false);
    all.mergeCharFormat(f);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    all.mergeBlockFormat(left);
    mergeCurrentCharFormat(f);
}

bool ArcnewNotes::event(QEvent *event)
{
    // The formatting keys of the window's menu (Ctrl+C centres) win over the box's own
    // meaning of the same keys; cut, paste and undo stay the box's.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        static const int formatting[] = {Qt::Key_A, Qt::Key_B, Qt::Key_I, Qt::Key_E,
                                         Qt::Key_R, Qt::Key_S, Qt::Key_C, Qt::Key_D};
        if (key->modifiers() == Qt::ControlModifier &&
            std::find(std::begin(formatting), std::end(formatting), key->key()) != std::end(formatting)) {
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}

bool ArcnewNotes::canInsertFromMimeData(const QMimeData *source) const
{
    for (const char *type : kRtfTypes)
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    return source->hasText();
}

void ArcnewNotes::insertFromMimeData(const QMimeData *source)
{
    for (const char *type : kRtfTypes) {
        const QByteArray rtf = source->data(QString::fromLatin1(type));
        if (RichText::isRtf(QString::fromLatin1(rtf.left(2)))) {
            QTextCursor cursor = textCursor();
            RtfReader::insert(QStringView(RtfReader::decode(rtf)), cursor);
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasText())
        insertPlainText(source->text());
}

QMimeData *ArcnewNotes::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    // QTextCursor separates paragraphs with U+2029; other programs expect line ends.
    data->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    return data;
}

void ArcnewNotes::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popup)
        return;
    // The menu key opens it only when there is something to format.
    if (event->reason() == QContextMenuEvent::Keyboard && document()->isEmpty())
        return;
    m_popup->popup(event->globalPos());
}
