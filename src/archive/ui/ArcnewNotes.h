#pragma once

#include <QTextEdit>
#include <functional>
#include <optional>

class QMenu;

/// The notes box `rtf1` of the patient window: rich text with the commands of its
/// "Formattazione testo" menu. Copying gives plain text; pasting takes RTF from the
/// clipboard when there is some, plain text otherwise.
class ArcnewNotes : public QTextEdit {
    Q_OBJECT
public:
    /// The size the notes are written in, and what "rimuovi formattazione" goes back to.
    static constexpr double BaseSize = 9;

    explicit ArcnewNotes(QWidget *parent = nullptr);

    /// The pop-up shown on the right mouse button, or on the menu key when there is text.
    void setPopup(QMenu *menu) { m_popup = menu; }

    /// The stored text (RTF or plain) into the box; the notes as RTF.
    void setStored(const QString &stored);
    QString stored() const;

    void toggleBold();
    void toggleItalic();
    /// One point more; a selection of mixed sizes starts from the base size.
    void grow();
    /// One point less; mixed sizes start from the base size, and a size below 4 first
    /// becomes 4.
    void shrink();
    void setColour(const QColor &colour);
    void align(Qt::Alignment alignment);
    /// The whole text in the base size, black, plain and left aligned.
    void removeFormatting();

    /// The size of the selection (or where typing goes); nothing when it is mixed.
    std::optional<double> selectionSize() const;

protected:
    bool event(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    double sizeOf(const QTextCharFormat &format) const;
    /// True when every character of the selection (or the typing format) satisfies `test`.
    bool wholeSelection(const std::function<bool(const QTextCharFormat &)> &test) const;
    void merge(const QTextCharFormat &format);

    QMenu *m_popup = nullptr;
};
