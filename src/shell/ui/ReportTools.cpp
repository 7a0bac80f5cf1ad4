#include "ReportTools.h"

#include "MainWindowUi.h"
#include "ReportEditing.h"
#include "RichTextEdit.h"
#include "Session.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kReportEmpty =
    QStringLiteral("Casella dove verrà presentato il referto dopo il calcolo. Attualmente vuota");
const QString kReportPresent = QStringLiteral("Casella per elaborazione referto. Tasto destro per opzioni");

struct ToolText {
    const char *tip;
    const char *hint; ///< nullptr: the hint line keeps its text
};

const ToolText toolTexts[13] = {
    {"ingrandisci carattere", "ingrandisci dimensioni del testo selezionato"},
    {"riduci carattere", "riduci le dimensioni del testo selezionato"},
    {"aggiungi nota in calce al referto tabellare", nullptr},
    {"allinea al centro", "allinea al centro la selezione"},
    {"incolla il contenuto degli appunti", "incolla il contenuto degli appunti"},
    {"allinea a sinistra", "allinea a sinistra la selezione"},
    {"allinea a destra", "allineamento a destra"},
    {"modulo statistiche", nullptr},
    {"copia  il testo selezionato negli appunti", "copia la selezione negli appunti"},
    {"TASTIERA SU SCHERMO", nullptr},
    {"stampa il testo", "stampa il contenuto della finestra di editing"},
    {"rimuovi formattazione testo", "rimuovi tutta la formattazione"},
    {"cancella la selezione", "cancella il testo selezionato"},
};

} // namespace

ReportTools::ReportTools(Session &session, MainWindowUi &ui, QWidget *window, std::function<void()> print,
                         std::function<void()> addNote)
    : QObject(window), m_session(session), m_ui(ui), m_window(window), m_print(std::move(print)),
      m_addNote(std::move(addNote))
{
    buildToolbar();
    buildFormatMenu();
    connect(m_ui.report, &RichTextEdit::menuRequested, this, &ReportTools::showFormatMenu);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.report), static_cast<QWidget *>(m_ui.viewSwitch),
                       static_cast<QWidget *>(m_ui.preview)})
        w->installEventFilter(this);
    for (QToolButton *b : m_ui.reportTools)
        b->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// Editing tools

void ReportTools::buildToolbar()
{
    for (int i = 0; i < 13; ++i) {
        QToolButton *b = m_ui.reportTools[i];
        b->setToolTip(QString::fromUtf8(toolTexts[i].tip));
        b->setEnabled(true);
    }
    QTextEdit *view = m_ui.report;
    auto on = [this](int i, auto slot) { connect(m_ui.reportTools[i], &QToolButton::clicked, this, slot); };
    on(0, [this] { changeSize(true); });
    on(1, [this] { changeSize(false); });
    on(3, [this] { setAlignment(Qt::AlignHCenter); });
    on(4, [view] { view->paste(); });
    on(5, [this] { setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    on(6, [this] { setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    on(8, [view] { view->copy(); });
    on(9, [this] { onScreenKeyboard(); });
    on(10, [this] { m_print(); });
    on(11, [view] { ReportEditing::removeFormatting(*view->document()); });
    on(12, [this] { removeSelection(); });
    on(2, [this] { m_addNote(); });
}

void ReportTools::buildFormatMenu()
{
    QTextEdit *view = m_ui.report;
    m_formatMenu = new QMenu(QStringLiteral("formattazione"), m_window);
    m_formatMenu->setObjectName(QStringLiteral("txt_format"));
    auto add = [](QMenu *menu, const char *name, const char *text, auto receiver, auto slot) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, receiver, slot);
        return a;
    };
    add(m_formatMenu, "txt_stampa", "stampa", this, [this] { m_print(); });
    add(m_formatMenu, "txt_selectall", "seleziona tutto", view, [view] { view->selectAll(); });
    add(m_formatMenu, "txt_copia", "copia", view, [view] { view->copy(); });
    add(m_formatMenu, "txt_incolla", "incolla", view, [view] { view->paste(); });
    add(m_formatMenu, "txt_taglia", "taglia", this, [this] { cut(); });
    QMenu *align = m_formatMenu->addMenu(QStringLiteral("allinea"));
    add(align, "tx_left", "sinistra", this, [this] { setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    add(align, "tx_center", "centro", this, [this] { setAlignment(Qt::AlignHCenter); });
    add(align, "tx_right", "destra", this, [this] { setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    QMenu *font = m_formatMenu->addMenu(QStringLiteral("carattere"));
    add(font, "txt_bold", "grassetto", this, [this] {
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        mergeFormat(f);
    });
    add(font, "txt_italic", "corsivo", this, [this] {
        QTextCharFormat f;
        f.setFontItalic(true);
        mergeFormat(f);
    });
    add(font, "txt_big", "ingrandisci", this, [this] { changeSize(true); });
    add(font, "txt_little", "riduci", this, [this] { changeSize(false); });
    QMenu *colour = m_formatMenu->addMenu(QStringLiteral("colore"));
    const struct {
        const char *name, *text;
        QRgb rgb;
    } colours[] = {{"txt_black", "nero", 0x000000},
                   {"txt_red", "rosso", 0xFF0000},
                   {"txt_blue", "blu", 0x0000FF},
                   {"txt_magenta", "magenta", 0xFF00FF},
                   {"txt_orange", "arancio", 0xFF8000}};
    for (const auto &c : colours) {
        const QColor rgb(c.rgb);
        add(colour, c.name, c.text, this, [this, rgb] {
            QTextCharFormat f;
            f.setForeground(rgb);
            mergeFormat(f);
        });
    }
}

void ReportTools::showFormatMenu(const QPoint &globalPos)
{
    // Only over a report: an empty box has nothing to format.
    if (!m_ui.report->document()->isEmpty())
        m_formatMenu->popup(globalPos);
}

void ReportTools::changeSize(bool larger)
{
    QTextCursor cursor = m_ui.report->textCursor();
    if (cursor.hasSelection()) {
        ReportEditing::changeSize(cursor, m_session.config.print.font.size, larger);
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(ReportEditing::nextSize(ReportEditing::selectionSize(cursor),
                                               m_session.config.print.font.size, larger));
    m_ui.report->mergeCurrentCharFormat(f);
}

void ReportTools::setAlignment(Qt::Alignment alignment)
{
    m_ui.report->setAlignment(alignment);
}

void ReportTools::mergeFormat(const QTextCharFormat &format)
{
    m_ui.report->mergeCurrentCharFormat(format);
}

void ReportTools::removeSelection()
{
    QTextCursor cursor = m_ui.report->textCursor();
    cursor.removeSelectedText();
    m_ui.report->setTextCursor(cursor);
}

void ReportTools::cut()
{
    // "taglia" takes the selection away, as a doctor expects of it.
    m_ui.report->cut();
}

void ReportTools::onScreenKeyboard()
{
    // The desktop's on-screen keyboard, when one is installed; nothing otherwise.
    for (const char *program : {"onboard", "florence", "matchbox-keyboard"})
        if (QProcess::startDetached(QString::fromLatin1(program), {}, QDir::currentPath()))
            return;
}

// ---------------------------------------------------------------------------------------
// The hint line

std::optional<QString> ReportTools::hintFor(QObject *control) const
{
    if (control == m_ui.report)
        return m_ui.report->document()->isEmpty() ? kReportEmpty : kReportPresent;
    if (control == m_ui.viewSwitch)
        return QStringLiteral("mostra referto in modalità testuale - editabile direttamente");
    if (control == m_ui.preview)
        return QStringLiteral("mostra anteprima di stampa");
    for (int i = 0; i < 13; ++i)
        if (control == m_ui.reportTools[i] && toolTexts[i].hint)
            return QString::fromUtf8(toolTexts[i].hint);
    return std::nullopt;
}

bool ReportTools::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        if (const std::optional<QString> hint = hintFor(watched))
            m_ui.hint->setText(*hint);
    return QObject::eventFilter(watched, event);
}
