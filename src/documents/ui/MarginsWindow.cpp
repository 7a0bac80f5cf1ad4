/*
 * Edits a copy of the print settings: margins, separator line and length, dose column, double
 * spacing, tab stops and the report font. Sliders 0 to 3 hold the margins, converted by
 * PrintSettings for the read-only fields and the page preview, and slider 4 the separator length.
 * showSettings loads every control under m_updating. ok gathers the controls into a copy and
 * writes it, replacing m_print only when the write succeeds, while the font is written as soon as
 * it is chosen, whatever button closes the window. reset reloads from the database all but the
 * font and tab stops.
 */
#include "MarginsWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>

/// The page preview `Picture1`: an A4 page of 2100 x 2970 units (tenths of a
/// millimetre) with the four margin lines.
class MarginPreview : public QWidget {
public:
    // 105 x 149 pixels keeps the 2100 x 2970 page proportions at a twentieth of the size.
    explicit MarginPreview(QWidget *parent) : QWidget(parent) { setFixedSize(105, 149); }
    void setLine(int index, int tenths)
    {
        // index 0 is the top line, 1 the bottom, 2 the left and 3 the right, the same order as the
        // sliders.
        m_tenths[index] = tenths;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // After scaling, all drawing is in page units; the pen of width 0 stays one pixel wide
        // whatever the scale.
        p.scale(width() / 2100.0, height() / 2970.0);
        p.setPen(QPen(Qt::blue, 0));
        const int top = m_tenths[0] + 20, bottom = 3015 - m_tenths[1];
        const int left = m_tenths[2], right = 2175 - m_tenths[3];
        p.drawLine(0, top, 2100, top);
        p.drawLine(0, bottom, 2100, bottom);
        p.drawLine(left, 0, left, 2970);
        p.drawLine(right, 0, right, 2970);
    }

private:
    int m_tenths[4] = {};
};

namespace {

const char *const marginTips[5] = {"margine superiore di stampa", "margine inferiore di stampa",
                                   "margine sinistro di stampa", "margine destro di stampa",
                                   "definisce la lunghezza della linea di separazione tra righe"};

} // namespace

MarginsWindow::MarginsWindow(const QSqlDatabase &service, const PrintSettings &settings, Prompter &prompter,
                             QChar separator, QWidget *parent)
    : QDialog(parent), m_service(service), m_print(settings), m_prompter(prompter), m_separator(separator)
{
    setObjectName(QStringLiteral("margini"));
    setWindowTitle(QStringLiteral("Velk -  Configurazione margini stampa e font"));
    // The dialog opens without underline, and the chosen size is clamped to 8 to 30, so 6 becomes
    // 8. The colour dialog follows; cancelling it keeps the current colour but still returns the
    // new font, while cancelling the font dialog returns nothing.
    m_chooseFont = [this](const ReportFont &current) -> std::optional<ReportFont> {
        QFont start = current.font();
        start.setUnderline(false);
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, start, this, QStringLiteral("cambia font"));
        if (!ok)
            return std::nullopt;
        ReportFont chosen = current;
        chosen.name = f.family();
        chosen.size = std::clamp(f.pointSizeF(), 8.0, 30.0);
        chosen.bold = f.bold();
        chosen.italic = f.italic();
        chosen.underline = f.underline();
        const QColor colour = QColorDialog::getColor(current.qcolor(), this, QStringLiteral("colore del testo"));
        if (colour.isValid())
            chosen.color = ReportFont::colorValue(colour);
        return chosen;
    };

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    QMenu *menu = bar->addMenu(QStringLiteral("&File"));
    auto add = [&](const char *name, const char *text, const QKeySequence &key) {
        return addWindowAction(this, menu, QString::fromLatin1(name), QString::fromLatin1(text), key);
    };
    connect(add("esci", "esci", Qt::Key_F12), &QAction::triggered, this, &MarginsWindow::ok);
    connect(add("personalizza", "logo personalizzato", Qt::Key_F5), &QAction::triggered, this, [this] {
        if (m_openLogo)
            m_openLogo();
    });
    QMenu *helpMenu = bar->addMenu(QStringLiteral("&Help"));
    connect(addWindowAction(this, helpMenu, QStringLiteral("aiuto"), QStringLiteral("aiuto"), Qt::Key_F1),
            &QAction::triggered, this,
            [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::Margins)); });
    outer->setMenuBar(bar);

    auto *frame = new QGroupBox(QStringLiteral("RIGUARDA SOLO REFERTO COME TESTUALE"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 5; ++i) {
        m_sliders[i] = new QSlider(Qt::Horizontal, frame);
        m_sliders[i]->setObjectName(QStringLiteral("Slider1_%1").arg(i));
        m_sliders[i]->setToolTip(QString::fromUtf8(marginTips[i]));
        // Margins up to 5 cm; the separator up to 100 dashes.
        m_sliders[i]->setRange(0, i < 4 ? 2835 : 100);
        // At that scale 57 is about one millimetre per page step; the separator moves 5 dashes per
        // step.
        m_sliders[i]->setPageStep(i < 4 ? 57 : 5);
        m_values[i] = new QLineEdit(frame);
        m_values[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_values[i]->setMaximumWidth(60);
        // The margin fields only display; the separator field is editable, and its validator
        // allows up to 500 while the slider stops at 100.
        m_values[i]->setReadOnly(i < 4);
        grid->addWidget(m_sliders[i], i, 0);
        grid->addWidget(m_values[i], i, 1);
        // Called on every slider move, including those made by showSettings, since marginMoved
        // does not check m_updating.
        connect(m_sliders[i], &QSlider::valueChanged, this, [this, i](int v) { marginMoved(i, v); });
    }
    m_values[4]->setValidator(new QIntValidator(0, 500, m_values[4]));
    m_preview = new MarginPreview(frame);
    m_preview->setObjectName(QStringLiteral("Picture1"));
    grid->addWidget(m_preview, 0, 2, 5, 1);
    m_separatorLine = new QCheckBox(QStringLiteral("linea di separazione"), frame);
    m_separatorLine->setObjectName(QStringLiteral("Check1"));
    m_doseColumn = new QCheckBox(QStringLiteral("indicazione in milligrammi"), frame);
    m_doseColumn->setObjectName(QStringLiteral("Check2"));
    m_interline = new QCheckBox(QStringLiteral("interlinea"), frame);
    m_interline->setObjectName(QStringLiteral("Check3"));
    grid->addWidget(m_separatorLine, 5, 0);
    grid->addWidget(m_doseColumn, 6, 0);
    grid->addWidget(m_interline, 7, 0);
    // The separator length means something only with the separator line.
    connect(m_separatorLine, &QCheckBox::toggled, m_sliders[4], &QWidget::setEnabled);
    outer->addWidget(frame);

    auto *tabs = new QGroupBox(QStringLiteral("tabulazioni referto"), this);
    tabs->setObjectName(QStringLiteral("Frame2"));
    auto *tabGrid = new QGridLayout(tabs);
    for (int i = 0; i < 4; ++i) {
        m_tabLabels[i] = new QLabel(tabs);
        m_tabLabels[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        m_tabs[i] = new QScrollBar(Qt::Horizontal, tabs);
        m_tabs[i]->setObjectName(QStringLiteral("HScroll1_%1").arg(i));
        // Tab stops run from 1 to 600 on the scroll bar; tabMoved further limits them to
        // PrintSettings::maxTabStop.
        m_tabs[i]->setRange(1, 600);
        tabGrid->addWidget(m_tabLabels[i], 0, i);
        tabGrid->addWidget(m_tabs[i], 1, i);
        connect(m_tabs[i], &QScrollBar::valueChanged, this, [this, i](int v) { tabMoved(i, v); });
    }
    outer->addWidget(tabs);

    m_sample = new QTextEdit(this);
    m_sample->setObjectName(QStringLiteral("Text4"));
    m_sample->setReadOnly(true);
    m_sample->setMaximumHeight(80);
    outer->addWidget(m_sample);

    auto *buttons = new QHBoxLayout;
    auto *font = new QPushButton(QStringLiteral("cambia font"), this);
    font->setObjectName(QStringLiteral("Command2"));
    font->setToolTip(QStringLiteral("cambia il font utilizzato nel referto"));
    auto *logo = new QPushButton(QStringLiteral("logo personalizzato"), this);
    logo->setObjectName(QStringLiteral("Command3"));
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1_0"));
    auto *resetButton = new QPushButton(QStringLiteral("RESET"), this);
    resetButton->setObjectName(QStringLiteral("Command1_1"));
    auto *cancelButton = new QPushButton(QStringLiteral("CANCEL"), this);
    cancelButton->setObjectName(QStringLiteral("Command1_2"));
    for (QPushButton *b : {font, logo, okButton, resetButton, cancelButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(font, &QPushButton::clicked, this, &MarginsWindow::chooseFont);
    connect(logo, &QPushButton::clicked, this, [this] {
        if (m_openLogo)
            m_openLogo();
    });
    connect(okButton, &QPushButton::clicked, this, &MarginsWindow::ok);
    connect(resetButton, &QPushButton::clicked, this, &MarginsWindow::reset);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    showSettings();
    showSample();
}

void MarginsWindow::showSettings()
{
    m_updating = true;
    const PageMargins &m = m_print.margins;
    const int margins[4] = {m.top, m.bottom, m.left, m.right};
    for (int i = 0; i < 4; ++i) {
        m_sliders[i]->setValue(margins[i]);
        // Called directly because setValue emits nothing when the slider already holds the value,
        // for example 0, which would leave the field and the preview line unset.
        marginMoved(i, margins[i]);
    }
    m_sliders[4]->setValue(m_print.separatorLength);
    // The field gets the stored length even when it exceeds the slider's 100, and ok prefers the
    // field's number.
    m_values[4]->setText(QString::number(m_print.separatorLength));
    m_separatorLine->setChecked(m_print.separatorLine);
    m_sliders[4]->setEnabled(m_print.separatorLine);
    m_doseColumn->setChecked(m_print.doseColumn);
    m_interline->setChecked(m_print.doubleSpacing);
    for (int i = 0; i < 4; ++i) {
        // tabMoved ignores these changes while m_updating is set, so the labels are filled here.
        m_tabs[i]->setValue(m_print.tabStops[size_t(i)]);
        m_tabLabels[i]->setText(QString::number(m_print.tabStops[size_t(i)]));
    }
    m_updating = false;
}

void MarginsWindow::showSample()
{
    const ReportFont &f = m_print.font;
    QString text = QStringLiteral("Esempio del font corrente  0123456789 \r\ndenominazione e grandezza: ") + f.name +
                   QLatin1Char(' ') + QString::number(f.size);
    if (f.italic)
        text += QStringLiteral(" corsivo");
    if (f.bold)
        text += QStringLiteral(" grassetto");
    m_sample->clear();
    // Font and colour are set before inserting so the sample text takes them.
    m_sample->setCurrentFont(f.font());
    m_sample->setTextColor(f.qcolor());
    m_sample->insertPlainText(text);
}

void MarginsWindow::marginMoved(int index, int value)
{
    if (index == 4) {
        m_values[4]->setText(QString::number(value));
        return;
    }
    // The field shows millimetres with the decimal separator given to the constructor, and the
    // preview takes the same value in tenths of a millimetre.
    m_values[index]->setText(PrintSettings::marginMillimetres(value, m_separator));
    m_preview->setLine(index, PrintSettings::marginTenths(value));
}

void MarginsWindow::tabMoved(int index, int value)
{
    if (m_updating)
        return;
    // Each stop is clamped to maxTabStop and kept beyond the one before it: with stop 0 at 100,
    // dragging stop 1 to 80 gives 101. Only the previous stop is checked, and ok orders them all
    // before writing.
    int v = std::min(value, PrintSettings::maxTabStop);
    if (index > 0 && v <= m_print.tabStops[size_t(index - 1)])
        v = m_print.tabStops[size_t(index - 1)] + 1;
    m_print.tabStops[size_t(index)] = v;
    m_tabLabels[index]->setText(QString::number(v));
    if (v != value) {
        // Blocked so moving the bar to the corrected value does not call tabMoved again.
        const QSignalBlocker block(m_tabs[index]);
        m_tabs[index]->setValue(v);
    }
}

void MarginsWindow::chooseFont()
{
    const std::optional<ReportFont> chosen = m_chooseFont(m_print.font);
    if (!chosen)
        return;
    QString error;
    // Written at once, so CANCEL does not undo a font change.
    if (!PrintSettings::writeFont(m_service, *chosen, &error)) {
        m_prompter.inform(QStringLiteral("impossibile salvare il font:\n") + error);
        return;
    }
    m_print.font = *chosen;
    showSample();
}

void MarginsWindow::ok()
{
    PrintSettings s = m_print;
    s.margins = {m_sliders[0]->value(), m_sliders[1]->value(), m_sliders[2]->value(), m_sliders[3]->value()};
    bool number = false;
    // A whole number typed in the field wins over the slider; anything else falls back to the
    // slider's value.
    const int length = m_values[4]->text().trimmed().toInt(&number);
    s.separatorLength = number ? length : m_sliders[4]->value();
    s.separatorLine = m_separatorLine->isChecked();
    s.doseColumn = m_doseColumn->isChecked();
    s.doubleSpacing = m_interline->isChecked();
    s.tabStops = PrintSettings::orderedTabStops(s.tabStops);
    QString error;
    if (!s.writeLayout(m_service, &error)) {
        m_prompter.inform(QStringLiteral("impossibile salvare le impostazioni di stampa:\n") + error);
        return;
    }
    // m_print changes only after the write succeeded, so a failed OK leaves the window open on the
    // same edits.
    m_print = s;
    accept();
}

void MarginsWindow::reset()
{
    // Only margins, separator and checkboxes are copied back; the font and the tab stops in
    // m_print keep their current values.
    const PrintSettings stored = PrintSettings::read(m_service);
    m_print.margins = stored.margins;
    m_print.separatorLine = stored.separatorLine;
    m_print.separatorLength = stored.separatorLength;
    m_print.doseColumn = stored.doseColumn;
    m_print.doubleSpacing = stored.doubleSpacing;
    showSettings();
}

// Saves the placement on any close, whether by OK, CANCEL or the window frame.
void MarginsWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
