#pragma once

#include <QTextEdit>

/// The rich-text box of the reports: pastes RTF with its formats (word processors put
/// it on the clipboard) and leaves its pop-up menu to its owner.
class RichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    /// The right button was released over the text, or the menu key pressed in it.
    void menuRequested(const QPoint &globalPos);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
