/*
 * Runs the personal-menu dialog, which shows a list of snippet titles from SnippetMenu next to a
 * rich text editor holding the selected entry's text. When another row is chosen, the entry in
 * hand is written back through SnippetMenu::write before the new one is loaded. Its title comes
 * from the list item and its text goes as plain text; done() does the same write on closing.
 * m_current names the entry in the editor, m_changed says it must be written back, and m_loading
 * mutes row changes while the list is filled. The menu bar adds RTF open and save, printing
 * through PrinterChoice and RichTextPrinter, character formatting of the selection or typing
 * position, and help.
 */
#include "MenuWindow.h"

#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "PlacementSaver.h"
#include "PrinterChoice.h"
#include "Prompter.h"
#include "RichTextEdit.h"
#include "RichTextPrinter.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "WindowActions.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// Sizes below are given in twips and divided by this to get pixels, with integer division: 10632 /
// 15 gives a 708-pixel width and 7080 / 15 a 472-pixel height.
constexpr int TwipsPerPixel = 15;
// Shared by the open and save choosers, so both offer only .rtf files.
const QString kRtfFilter = QStringLiteral("file .rtf (Rich Text Format) (*.rtf)");

} // namespace

MenuWindow::MenuWindow(ServiceDb &service, Prompter &prompter, const QString &printer,
                       const PageMargins &margins, QWidget *parent)
    : QDialog(parent), m_menu(service), m_prompter(prompter), m_printer(printer), m_margins(margins)
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral(" -  Menù personalizzato"));
    resize(10632 / TwipsPerPixel, 7080 / TwipsPerPixel);

    auto *outer = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame, 1);
    auto *row = new QHBoxLayout(frame);
    auto *left = new QVBoxLayout;
    row->addLayout(left);
    m_list = new QListWidget(frame);
    m_list->setObjectName(QStringLiteral("lstItems"));
    m_list->setToolTip(QStringLiteral("voci del menù personale: doppio click per cambiare"));
    // 2040 twips give a fixed 136-pixel list; the editor takes the rest of the width through its
    // stretch factor of 1.
    m_list->setFixedWidth(2040 / TwipsPerPixel);
    m_list->setMinimumHeight(2895 / TwipsPerPixel);
    left->addWidget(m_list);
    m_close = new QPushButton(QStringLiteral("chiudi"), frame);
    m_close->setObjectName(QStringLiteral("Command2"));
    m_close->setToolTip(QStringLiteral("esci senza modificare nulla"));
    // Kept from becoming the dialog's default button when it takes focus; Enter in the list is
    // handled by eventFilter instead.
    m_close->setAutoDefault(false);
    left->addWidget(m_close);
    left->addStretch(1);
    m_editor = new RichTextEdit(frame);
    m_editor->setObjectName(QStringLiteral("rtf1"));
    m_editor->setToolTip(QStringLiteral("testo associato alla voce di menu"));
    // Half the twip size as a minimum: 7935 / 15 / 2 gives 264 pixels wide and 6495 / 15 / 2 gives
    // 216 high.
    m_editor->setMinimumSize(7935 / TwipsPerPixel / 2, 6495 / TwipsPerPixel / 2);
    row->addWidget(m_editor, 1);
    buildMenus();

    connect(m_close, &QPushButton::clicked, this, &MenuWindow::accept);
    // Any edit, including a text put in by the program, marks the entry as one to write back.
    connect(m_editor, &QTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(m_list, &QListWidget::currentRowChanged, this, &MenuWindow::chooseEntry);
    // The new title is set only on the list item; it reaches the database with the next writeBack.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { rinomina(); });
    m_list->installEventFilter(this);
    // Escape closes through accept, so the dialog ends Accepted and done() still writes the
    // current entry back.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &MenuWindow::accept);

    // Opening: the nine titles, then the first entry shown.
    m_loading = true;
    // With m_loading set, chooseEntry ignores any row change reported while the items are added.
    m_list->addItems(m_menu.titles());
    m_loading = false;
    // m_current is set before the row, so chooseEntry(0), with m_changed still false, loads entry
    // 0 without writing anything back.
    m_current = 0;
    m_list->setFocus();
    m_list->setCurrentRow(0);
}

void MenuWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Each action gets its object name, text and shortcut from addWindowAction and runs its slot
    // with this window as context, so the connection ends with the window.
    auto add = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                      std::function<void()> slot) {
        QAction *a = addWindowAction(this, menu, QString::fromLatin1(name), text, key);
        connect(a, &QAction::triggered, this, std::move(slot));
        return a;
    };
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    add(file, "apri", QStringLiteral("&Apri"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { apri(); });
    add(file, "salva", QStringLiteral("Sal&va"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { salva(); });
    add(file, "stampa", QStringLiteral("&Stampa..."), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { stampa(); });
    add(file, "esci", QStringLiteral("Es&ci"), Qt::Key_F12, [this] { accept(); });

    QMenu *format = bar->addMenu(QStringLiteral("&Formattazione"));
    add(format, "seleziona_tutto", QStringLiteral("seleziona tutto"), QKeySequence(Qt::CTRL | Qt::Key_A),
        [this] {
            // Focus comes first; then the cursor goes to the start and is dragged to the end, so
            // the whole document is selected in the editor itself.
            m_editor->setFocus();
            m_editor->moveCursor(QTextCursor::Start);
            m_editor->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
        });
    // copyAll copies the whole plain text, not the selection.
    add(format, "copia", QStringLiteral("copia"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copyAll(); });
    add(format, "incolla", QStringLiteral("incolla"), QKeySequence(Qt::CTRL | Qt::Key_V),
        [this] { m_editor->paste(); });
    // The selection moves to the clipboard, as "taglia" does in every editor.
    add(format, "taglia", QStringLiteral("taglia"), {}, [this] { m_editor->cut(); });
    add(format, "ingrandisci", QStringLiteral("ingrandisci carattere"), QKeySequence(Qt::CTRL | Qt::Key_I),
        [this] { setSize(true); });
    add(format, "riduci", QStringLiteral("riduci carattere"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [this] { setSize(false); });
    add(format, "grassetto", QStringLiteral("carattere grassetto"), QKeySequence(Qt::CTRL | Qt::Key_B),
        [this] {
            // A partly bold selection becomes bold; an all-bold one loses it.
            const QTextCursor c = m_editor->textCursor();
            // charFormat at a position is that of the character before it, so the probe starts at
            // selectionStart + 1 and stops at the first non-bold character. Example: in "ab" with
            // only "a" bold, allBold ends false and the whole selection becomes bold.
            bool allBold = true;
            if (c.hasSelection()) {
                QTextCursor probe(m_editor->document());
                for (int p = c.selectionStart() + 1; p <= c.selectionEnd() && allBold; ++p) {
                    probe.setPosition(p);
                    allBold = probe.charFormat().fontWeight() >= QFont::Bold;
                }
            } else {
                // Without a selection the format at the cursor decides, so typing goes on in the
                // toggled weight.
                allBold = c.charFormat().fontWeight() >= QFont::Bold;
            }
            mergeFormat(
                [allBold](QTextCharFormat &f) { f.setFontWeight(allBold ? QFont::Normal : QFont::Bold); });
        });
    const struct {
        const char *name, *text;
        QColor colour;
    } colours[] = {{"rosso", "colore rosso", QColor(255, 0, 0)},
                   {"blu", "colore blu", QColor(0, 0, 255)},
                   {"nero", "colore nero", QColor(0, 0, 0)}};
    for (const auto &c : colours) {
        // Copied out of the local table so each lambda holds the colour by value; the table ends
        // with buildMenus while the actions live on.
        const QColor colour = c.colour;
        add(format, c.name, QString::fromUtf8(c.text), {},
            [this, colour] { mergeFormat([colour](QTextCharFormat &f) { f.setForeground(colour); }); });
    }
    const struct {
        const char *name, *text;
        Qt::Alignment alignment;
    } alignments[] = {{"centro", "allinea al centro", Qt::AlignHCenter},
                      {"sinistra", "allinea a sinistra", Qt::AlignLeft},
                      {"destra", "allinea a destra", Qt::AlignRight}};
    for (const auto &a : alignments) {
        // Copied by value for the same reason as the colours.
        const Qt::Alignment alignment = a.alignment;
        add(format, a.name, QString::fromUtf8(a.text), {},
            [this, alignment] { m_editor->setAlignment(alignment); });
    }
    add(format, "rimuovi_formattazione", QStringLiteral("rimuovi formattazione"), {}, [this] {
        // Only character formats are reset over the whole document, to 9-point black plain text;
        // paragraph alignment stays as it was.
        QTextCursor all(m_editor->document());
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontPointSize(9);
        f.setForeground(Qt::black);
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontStrikeOut(false);
        f.setFontUnderline(false);
        all.mergeCharFormat(f);
    });
    add(format, "cancella_tutto", QStringLiteral("cancella tutto"), Qt::Key_F8, [this] { cancellaTutto(); });

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    add(help, "impostare_voci", QStringLiteral("impostare voci di menù"), Qt::Key_F1, [this] {
        // The help opener set through setHelpOpener is used when there is one; otherwise
        // openHelpDocument opens it with the prompter.
        const QString document = QString::fromLatin1(HelpDocuments::Snippets);
        if (m_openHelp)
            m_openHelp(document);
        else
            openHelpDocument(this, document, &m_prompter);
    });
}

bool MenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the list shows the selected title.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter or Return with a current item shows its title and is consumed; other keys, and
        // Enter with no current item, reach the list as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentItem()) {
            m_prompter.inform(m_list->currentItem()->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MenuWindow::chooseEntry(int row)
{
    // A negative row comes when the list has no current item.
    if (m_loading || row < 0)
        return;
    // A text the database refused stays in the editor, its entry selected.
    if (m_changed && row != m_current && !writeBack()) {
        // The blocker keeps setCurrentRow from calling chooseEntry again while the old row is
        // restored.
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(m_current);
        return;
    }
    m_current = row;
    // Putting the entry's text into the editor counts as a change: the entry is written
    // back when another one is chosen.
    m_editor->clear();
    // Format and alignment are reset so the new text does not inherit those of the previous one;
    // setPlainText brings no formatting of its own.
    m_editor->setCurrentCharFormat(QTextCharFormat());
    m_editor->setAlignment(Qt::AlignLeft);
    m_editor->setPlainText(m_menu.text(row));
    m_changed = true;
}

bool MenuWindow::writeBack()
{
    QListWidgetItem *item = m_list->item(m_current);
    // No item at m_current leaves nothing to write, which counts as success.
    if (!item)
        return true;
    QString error;
    // Since the title is read from the list item, a rename by rinomina is stored here; the text is
    // stored without its formatting.
    if (!m_menu.write(m_current, item->text(), m_editor->toPlainText(), &error)) {
        m_prompter.inform(QStringLiteral("La voce \"") + item->text() +
                              QStringLiteral("\" non è stata salvata:\n") + error,
                          QStringLiteral("Menù personalizzato"), PromptIcon::Critical);
        return false;
    }
    // Only a successful write clears m_changed; after a refusal it stays set, so the next switch
    // tries again.
    m_changed = false;
    return true;
}

void MenuWindow::rinomina()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const std::optional<QString> title = m_prompter.input(QStringLiteral("definire voce menu"),
                                                          QStringLiteral("cambia definizione"), item->text());
    // A cancelled or empty answer keeps the old title.
    if (title && !title->isEmpty())
        item->setText(*title);
}

void MenuWindow::apri()
{
    const bool changed = m_changed;
    const bool yes = m_prompter.ask({QStringLiteral("Salvare il testo ?"), QString(), PromptButtons::YesNo,
                                     PromptIcon::Question}) == PromptAnswer::Yes;
    // SnippetMenu::savesBeforeOpening weighs the answer, the current text and the flag read before
    // the question.
    if (SnippetMenu::savesBeforeOpening(yes, m_editor->toPlainText(), changed)) {
        // A cancelled or failed save stops the opening, so the editor's text is not replaced.
        if (!salva())
            return;
        m_changed = false;
    }
    const std::optional<QString> path =
        m_prompter.chooseFile(QStringLiteral("Apri"), kRtfFilter, false, QStringLiteral("/"));
    if (!path || path->isEmpty())
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.inform(QStringLiteral("Il file non può essere letto:\n") + *path + QStringLiteral("\n") +
                              file.errorString(),
                          QStringLiteral("Apri"), PromptIcon::Warning);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The RTF replaces the editor's document; marking it changed makes the next switch or close
    // write its plain text to the current entry.
    RtfReader::read(bytes, *m_editor->document());
    m_changed = true;
}

bool MenuWindow::salva()
{
    const std::optional<QString> chosen =
        m_prompter.chooseFile(QStringLiteral("Salva"), kRtfFilter, true, QStringLiteral("/"));
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    // ".rtf" is added unless present in any letter case: "note" becomes "note.rtf", while "a.RTF"
    // stays as it is.
    if (!path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // unchanged; open, write and commit failures all end in the same message.
    QSaveFile file(path);
    const QString rtf = RtfWriter::write(*m_editor->document());
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf.toLatin1()) < 0 || !file.commit()) {
        m_prompter.inform(QStringLiteral("Il file non è stato salvato:\n") + path + QStringLiteral("\n") +
                              file.errorString(),
                          QStringLiteral("Salva"), PromptIcon::Warning);
        return false;
    }
    return true;
}

void MenuWindow::stampa()
{
    QTextDocument selection;
    const QTextCursor c = m_editor->textCursor();
    // A selection is copied through HTML into a document of its own so that its formatting is
    // printed; without a selection the editor's document is printed directly.
    if (c.hasSelection())
        selection.setHtml(c.selection().toHtml());
    const QTextDocument &document = c.hasSelection() ? selection : *m_editor->document();
    QString error;
    std::unique_ptr<QPrinter> printer = PrinterChoice::open(m_printer, m_prompter, &error);
    // No printer and an empty reason means the choice was declined, and nothing is shown; a reason
    // is reported.
    if (!printer) {
        if (!error.isEmpty())
            m_prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
        return;
    }
    // A result of zero or less counts as a failed print.
    if (RichTextPrinter::print(document, *printer, m_margins, &error) <= 0)
        m_prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
}

void MenuWindow::cancellaTutto()
{
    // An empty document needs no question; only Yes clears, while No and Cancel both keep the
    // text.
    if (m_editor->document()->isEmpty())
        return;
    if (m_prompter.ask({QStringLiteral("cancellare tutto?"), QString(), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) == PromptAnswer::Yes)
        m_editor->clear();
}

void MenuWindow::setSize(bool larger)
{
    const QTextCursor c = m_editor->textCursor();
    std::optional<double> size;
    if (c.hasSelection()) {
        // One size for the whole selection, or none when it mixes sizes.
        QTextCursor probe(m_editor->document());
        probe.setPosition(c.selectionStart() + 1);
        // fontPointSize is 0 where no size was set. Example: a selection all at 9 points gives 9,
        // one mixing 9 and 12 gives no size, and SnippetMenu picks the next size from that.
        size = probe.charFormat().fontPointSize();
        for (int p = c.selectionStart() + 2; p <= c.selectionEnd() && size; ++p) {
            probe.setPosition(p);
            if (probe.charFormat().fontPointSize() != *size)
                size.reset();
        }
    } else {
        size = c.charFormat().fontPointSize();
    }
    // An unset size of 0 is replaced by the document's default font size before it is enlarged or
    // reduced.
    if (size && *size <= 0)
        size = m_editor->document()->defaultFont().pointSizeF();
    const double next = larger ? SnippetMenu::enlarged(size) : SnippetMenu::reduced(size);
    mergeFormat([next](QTextCharFormat &f) { f.setFontPointSize(next); });
}

void MenuWindow::mergeFormat(const std::function<void(QTextCharFormat &)> &change)
{
    // The format carries only the property the caller sets, so merging it leaves all other
    // properties of the selection, or of the typing format when nothing is selected, unchanged.
    QTextCharFormat f;
    change(f);
    m_editor->mergeCurrentCharFormat(f);
}

void MenuWindow::copyAll()
{
    QClipboard *clipboard = QApplication::clipboard();
    // The whole editor text goes to the clipboard as plain text, whatever is selected.
    clipboard->clear();
    clipboard->setText(m_editor->toPlainText());
}

void MenuWindow::done(int result)
{
    // The entry in hand is written back whether it changed or not.
    writeBack();
    // The placement is saved only when setSettings has given a Settings.
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
