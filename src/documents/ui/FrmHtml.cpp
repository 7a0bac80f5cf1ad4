/*
 * Edits the report page's HtmlLayout in place through numbered keys. Each control is registered
 * with its key in m_spins or m_aligns, and its change handler writes that key and redraws the
 * preview. refresh pushes every key back into the controls with m_updating set, so their handlers
 * do not write back while loading. Font and colour choices go through replaceable chooser
 * functions that default to the Qt dialogs. Saving and both loads go through the layout's own
 * database methods, and the window placement is stored on closing when settings were given.
 */
#include "FrmHtml.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "HtmlPage.h"
#include "PageView.h"
#include "Paths.h"
#include "PrinterChoice.h"
#include "PlacementSaver.h"
#include "Prompter.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Indexed by element 0 to 5, the same index passed to HtmlLayout::styleKeys for that row.
const char *kElementNames[6] = {"titolo", "calendario", "dose farmaco", "fondo", "seconda riga", "penultima riga"};
// These exact strings are stored as the alignment values, with key 41 for the table and each
// element's keys[5] for its paragraph. refresh checks a radio button by comparing the trimmed
// stored value with them, so a stored value that matches none of them checks no button.
const char *kTableAligns[3] = {"align=left", "align=center", "align=right"};
const char *kParagraphAligns[3] = {" <p align=left>", " <p align=center>", " <p align=right>"};

// Gives six upper-case hex digits without '#'; for example red 255, green 8 and blue 0 give
// "FF0800". chooseColour puts the '#' back when it reads a stored value.
QString hexColour(const QColor &c)
{
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

FrmHtml::FrmHtml(HtmlLayout &layout, const QSqlDatabase &service, Prompter &prompter, const QString &heading,
                 QWidget *parent)
    : QDialog(parent), m_layout(layout), m_service(service), m_prompter(prompter), m_heading(heading)
{
    setObjectName(QStringLiteral("frmHtml"));
    setWindowTitle(QStringLiteral("Velk 11,1 Layout grafico"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *actions = bar->addMenu(QStringLiteral("&Azioni"));
    actions->addAction(QStringLiteral("salva e chiudi"), QKeySequence(Qt::Key_F12), this, &FrmHtml::save)
        ->setObjectName(QStringLiteral("salva"));
    // Both "default" commands load the factory layout.
    actions->addAction(QStringLiteral("carica default"), QKeySequence(Qt::Key_F9), this, &FrmHtml::loadFactory)
        ->setObjectName(QStringLiteral("default"));
    actions->addAction(QStringLiteral("stampa di prova"), QKeySequence(Qt::Key_F5), this, &FrmHtml::printSample)
        ->setObjectName(QStringLiteral("stampa"));
    actions->addAction(QStringLiteral("esci senza salvare"), QKeySequence(Qt::CTRL | Qt::Key_X), this, &FrmHtml::reject)
        ->setObjectName(QStringLiteral("esci"));
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("manuale"), QKeySequence(Qt::Key_F1), this,
                    [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::LayoutEditor)); })
        ->setObjectName(QStringLiteral("manuale"));

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *controls = new QVBoxLayout;
    body->addLayout(controls);

    auto *page = new QGroupBox(QStringLiteral("pagina e tabella"), this);
    auto *pageGrid = new QGridLayout(page);
    const char *marginTips[4] = {"margine superiore pagina", "margine sinistro pagina", "margine destro pagina",
                                 "margine inferiore pagina"};
    for (int i = 0; i < 4; ++i) {
        QSpinBox *s = spin(QStringLiteral("UpDown1_%1").arg(i), i, 0, 200);
        s->setToolTip(QString::fromUtf8(marginTips[i]));
        // section(' ', 1, 1) takes the second word, so "margine superiore pagina" labels its
        // column "superiore"; the spin box for margin i uses key i.
        pageGrid->addWidget(new QLabel(QString::fromUtf8(marginTips[i]).section(QLatin1Char(' '), 1, 1), page), 0, i);
        pageGrid->addWidget(s, 1, i);
    }
    const char *tableLabels[6] = {"larghezza tabella %", "colonna 1 %", "colonna 2 %", "bordo", "spaziatura",
                                  "altezza righe"};
    const int tableMax[6] = {100, 100, 100, 20, 20, 40};
    for (int i = 0; i < 6; ++i) {
        // The six table spin boxes use keys 4 to 9; the two column widths (i 1 and 2, keys 5 and
        // 6) start at 1, the others at 0.
        QSpinBox *s = spin(QStringLiteral("UpDown2_%1").arg(i), 4 + i, i == 1 || i == 2 ? 1 : 0, tableMax[i]);
        // Three per row: for i = 4 the label goes to row 4, column 1 and its spin box to row 5,
        // column 1.
        pageGrid->addWidget(new QLabel(QString::fromUtf8(tableLabels[i]), page), 2 + (i / 3) * 2, i % 3);
        pageGrid->addWidget(s, 3 + (i / 3) * 2, i % 3);
    }
    auto *tableAlign = new QHBoxLayout;
    auto *tableGroup = new QButtonGroup(this);
    const char *sides[3] = {"sx", "cn", "dx"};
    for (int c = 0; c < 3; ++c) {
        auto *b = new QRadioButton(QString::fromLatin1(sides[c]), page);
        b->setObjectName(QStringLiteral("Option5_%1").arg(c));
        tableGroup->addButton(b);
        tableAlign->addWidget(b);
        // Registered with key 41 and its choice so refresh can check the button that matches the
        // stored value.
        m_aligns.append({b, {41, c}});
        // Only the button being checked acts; the one unchecked in the same group, and buttons set
        // by refresh, change nothing.
        connect(b, &QRadioButton::toggled, this, [this, c](bool on) {
            if (on && !m_updating)
                setAlignment(41, c);
        });
    }
    pageGrid->addLayout(tableAlign, 6, 0, 1, 4);
    const char *borderNames[3] = {"colore bordo", "bordo chiaro", "bordo scuro"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(borderNames[i]), page);
        b->setObjectName(QStringLiteral("command7_%1").arg(i));
        b->setAutoDefault(false);
        pageGrid->addWidget(b, 7, i);
        // The three border colour buttons edit keys 38, 39 and 40.
        connect(b, &QPushButton::clicked, this, [this, i] { chooseColour(38 + i); });
    }
    controls->addWidget(page);

    auto *elements = new QGroupBox(QStringLiteral("elementi"), this);
    auto *grid = new QGridLayout(elements);
    // the alignment option groups keep their designed names per element
    const char *alignGroup[6] = {"Option1", "Option2", "Option3", "Option6", "Option7", "Option4"};
    for (int e = 0; e < 6; ++e) {
        // As this file uses them, keys[0] is the background, [1] the face, [2] bold, [3] italic,
        // [4] size, [5] paragraph alignment and [6] text colour.
        const auto keys = HtmlLayout::styleKeys(e);
        grid->addWidget(new QLabel(QString::fromUtf8(kElementNames[e]), elements), e, 0);
        QSpinBox *size = spin(QStringLiteral("UpDown3_%1").arg(e), keys[4], 6, 40);
        grid->addWidget(size, e, 1);
        auto *font = new QPushButton(QStringLiteral("font"), elements);
        font->setObjectName(QStringLiteral("Command2_%1").arg(e));
        font->setAutoDefault(false);
        connect(font, &QPushButton::clicked, this, [this, e] { chooseFont(e); });
        grid->addWidget(font, e, 2);
        m_faces[e] = new QLabel(elements);
        m_faces[e]->setObjectName(QStringLiteral("Text3_%1").arg(e));
        m_faces[e]->setMinimumWidth(110);
        grid->addWidget(m_faces[e], e, 3);
        m_bold[e] = new QLabel(elements);
        m_bold[e]->setObjectName(QStringLiteral("Label6_%1").arg(e));
        m_italic[e] = new QLabel(elements);
        m_italic[e]->setObjectName(QStringLiteral("Label7_%1").arg(e));
        grid->addWidget(m_bold[e], e, 4);
        grid->addWidget(m_italic[e], e, 5);
        auto *colour = new QPushButton(QStringLiteral("colore"), elements);
        colour->setObjectName(QStringLiteral("Command3_%1").arg(e));
        auto *background = new QPushButton(QStringLiteral("sfondo"), elements);
        background->setObjectName(QStringLiteral("Command4_%1").arg(e));
        for (QPushButton *b : {colour, background})
            b->setAutoDefault(false);
        connect(colour, &QPushButton::clicked, this, [this, keys] { chooseColour(keys[6]); });
        connect(background, &QPushButton::clicked, this, [this, keys] { chooseColour(keys[0]); });
        grid->addWidget(colour, e, 6);
        grid->addWidget(background, e, 7);
        // A group per element, so each row's three buttons exclude only one another.
        auto *group = new QButtonGroup(this);
        for (int c = 0; c < 3; ++c) {
            auto *b = new QRadioButton(QString::fromLatin1(sides[c]), elements);
            b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(alignGroup[e])).arg(c));
            group->addButton(b);
            grid->addWidget(b, e, 8 + c);
            m_aligns.append({b, {keys[5], c}});
            const int key = keys[5];
            connect(b, &QRadioButton::toggled, this, [this, key, c](bool on) {
                if (on && !m_updating)
                    setAlignment(key, c);
            });
        }
    }
    controls->addWidget(elements);

    auto *buttons = new QHBoxLayout;
    const char *commands[5] = {"salva", "annulla", "stampa", "precedenti", "default"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(commands[i]), this);
        b->setObjectName(QStringLiteral("Command5_%1").arg(i));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // findChild finds these by name because they were just created with this dialog as parent.
    connect(findChild<QPushButton *>(QStringLiteral("Command5_0")), &QPushButton::clicked, this, &FrmHtml::save);
    connect(findChild<QPushButton *>(QStringLiteral("Command5_1")), &QPushButton::clicked, this, &FrmHtml::reject);
    connect(findChild<QPushButton *>(QStringLiteral("Command5_2")), &QPushButton::clicked, this, &FrmHtml::printSample);
    connect(findChild<QPushButton *>(QStringLiteral("Command5_3")), &QPushButton::clicked, this, &FrmHtml::loadSaved);
    connect(findChild<QPushButton *>(QStringLiteral("Command5_4")), &QPushButton::clicked, this, &FrmHtml::loadFactory);
    controls->addLayout(buttons);

    m_preview = new PageView(Paths::resourceFolder(), this);
    m_preview->setObjectName(QStringLiteral("WebBrowser1"));
    m_preview->setMinimumWidth(380);
    body->addWidget(m_preview, 1);

    // The default choosers return nullopt when the dialog is cancelled, and the callers then
    // change nothing; the setters can replace them with other functions.
    m_fontChooser = [this](const QFont &initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this, QStringLiteral("font"));
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };
    m_colourChooser = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    // Fills every control from the layout and draws the first preview.
    refresh();
    resize(1100, 640);
}

QSpinBox *FrmHtml::spin(const QString &name, int key, int min, int max)
{
    auto *s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(min, max);
    m_spins.append({s, key});
    // Fires on every change, including those made by refresh, which m_updating screens out.
    connect(s, &QSpinBox::valueChanged, this, [this, key](int v) {
        if (m_updating)
            return;
        m_layout.setValue(key, QString::number(v));
        // the two column widths always make 100
        if (key == 5 || key == 6) {
            // For example, setting column 1 (key 5) to 70 writes 30 to key 6; refresh then moves
            // the other spin box with m_updating set, so its handler does not bounce the value
            // back.
            m_layout.setValue(key == 5 ? 6 : 5, QString::number(100 - v));
            refresh();
            return;
        }
        redraw();
    });
    return s;
}

void FrmHtml::refresh()
{
    // Without this flag each setValue and setChecked below would write the same value back and
    // redraw the preview once per control.
    m_updating = true;
    for (const auto &[box, key] : m_spins)
        box->setValue(m_layout.number(key));
    for (const auto &[button, which] : m_aligns) {
        const QString value = m_layout.value(which.first);
        // Key 41 is matched against the table strings and every other key against the paragraph
        // strings; trimming ignores the leading space of the paragraph values.
        const char *const *table = which.first == 41 ? kTableAligns : kParagraphAligns;
        button->setChecked(value.trimmed() == QString::fromLatin1(table[which.second]).trimmed());
    }
    for (int e = 0; e < 6; ++e) {
        const auto keys = HtmlLayout::styleKeys(e);
        const QString face = m_layout.value(keys[1]);
        m_faces[e]->setText(face.isEmpty() ? QStringLiteral("predefinito") : face);
        // Any non-empty stored value counts as on and shows "B" or "C"; an empty one leaves the
        // label blank.
        m_bold[e]->setText(m_layout.value(keys[2]).isEmpty() ? QString() : QStringLiteral("B"));
        m_italic[e]->setText(m_layout.value(keys[3]).isEmpty() ? QString() : QStringLiteral("C"));
    }
    m_updating = false;
    // A single redraw after all controls are set, since their own handlers were muted.
    redraw();
}

void FrmHtml::redraw()
{
    // Built from the layout, the heading and the current time, and kept so previewHtml returns
    // what was last shown.
    m_previewHtml = HtmlPage::previewPage(m_layout, m_heading, QDateTime::currentDateTime());
    m_preview->writePage(m_previewHtml);
}

void FrmHtml::setAlignment(int key, int choice)
{
    // choice 0, 1 or 2 selects left, centre or right from the matching table.
    m_layout.setValue(key, QString::fromLatin1(key == 41 ? kTableAligns[choice] : kParagraphAligns[choice]));
    redraw();
}

void FrmHtml::chooseFont(int element)
{
    const auto keys = HtmlLayout::styleKeys(element);
    // With no face stored the dialog starts at Times New Roman, and a stored size of 6 or less
    // opens it at 9 points.
    QFont initial(m_layout.value(keys[1]).isEmpty() ? QStringLiteral("Times New Roman") : m_layout.value(keys[1]));
    const int size = m_layout.number(keys[4]);
    initial.setPointSize(size <= 6 ? 9 : size);
    initial.setBold(!m_layout.value(keys[2]).isEmpty());
    initial.setItalic(!m_layout.value(keys[3]).isEmpty());
    const std::optional<QFont> chosen = m_fontChooser(initial);
    if (!chosen)
        return; // Cancel changes nothing
    m_layout.setValue(keys[1], chosen->family());
    m_layout.setValue(keys[4], QString::number(chosen->pointSize()));
    // Bold and italic are stored as the HTML tag padded with spaces, or as an empty value when
    // off.
    m_layout.setValue(keys[2], chosen->bold() ? QStringLiteral(" <b> ") : QString());
    m_layout.setValue(keys[3], chosen->italic() ? QStringLiteral(" <i> ") : QString());
    // refresh rather than redraw, since the size spin box and the face, bold and italic labels
    // must follow the new values.
    refresh();
}

void FrmHtml::chooseColour(int key)
{
    // The '#' is added because the layout stores the colour as bare hex digits.
    const std::optional<QColor> chosen = m_colourChooser(QColor(QLatin1Char('#') + m_layout.value(key)));
    if (!chosen)
        return;
    m_layout.setValue(key, hexColour(*chosen));
    redraw();
}

void FrmHtml::save()
{
    // On failure the dialog stays open; the edits are still in the layout in memory.
    if (!m_layout.salva_layout(m_service)) {
        m_prompter.inform(QStringLiteral("Impossibile salvare il layout nel database di servizio."), QString(),
                          PromptIcon::Critical);
        return;
    }
    accept();
}

void FrmHtml::loadSaved()
{
    QString error;
    // loadFactory differs only by passing true here.
    if (!m_layout.carica_layout(m_service, false, &error))
        m_prompter.inform(error, QString(), PromptIcon::Warning);
    // Runs even after a failed load so the controls show whatever the layout now holds.
    refresh();
}

void FrmHtml::loadFactory()
{
    QString error;
    if (!m_layout.carica_layout(m_service, true, &error))
        m_prompter.inform(error, QString(), PromptIcon::Warning);
    refresh();
}

void FrmHtml::printSample()
{
    if (m_prompter.ask({QStringLiteral("procedo con la stampa della tabella di prova?"), QString(), PromptButtons::YesNo,
                        PromptIcon::Question})
        != PromptAnswer::Yes)
        return;
    // The sample goes to the default printer, without the printer dialog.
    QString error;
    // Only a failed print is reported; other outcomes pass silently.
    if (m_preview->print(PrinterChoice::defaultName(), false, m_prompter, &error) == ReportPrinting::Outcome::Failed)
        m_prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
}

// done is reached by both accept and reject, so the placement is saved however the dialog closes.
void FrmHtml::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
