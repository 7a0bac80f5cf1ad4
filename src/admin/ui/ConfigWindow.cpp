#include "ConfigWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "CuePlayer.h"
#include "Paths.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {

const QSize kDesignedSize(900, 700);

} // namespace

ConfigWindow::ConfigWindow(const GeneralConfigValues &values, const std::array<QString, 7> &startupMessages,
                           ServiceDb &service, Prompter &prompter, CuePlayer &cues, QWidget *parent)
    : QDialog(parent), m_service(service), m_prompter(prompter), m_cues(cues),
      m_startupMessages(startupMessages)
{
    setObjectName(QStringLiteral("config"));
    setWindowTitle(
        QStringLiteral("Velk 8.5 - Configurazione messaggi del referto e intervalli tra i rilievi"));
    auto *outer = new QVBoxLayout(this);
    buildMenus();

    auto *messages = new QGroupBox(QStringLiteral("messaggi del referto"), this);
    auto *grid = new QGridLayout(messages);
    int row = 0;
    for (int i = 0; i < 7; ++i) {
        m_messageOn[i] = new QCheckBox(messages);
        m_messageOn[i]->setObjectName(QStringLiteral("Check2_%1").arg(i));
        m_messageOn[i]->setToolTip(QStringLiteral("attiva il messaggio"));
        m_messages[i] = new QLineEdit(messages);
        m_messages[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_messages[i]->setMaxLength(120);
        m_messages[i]->installEventFilter(this);
        grid->addWidget(m_messageOn[i], row, 0);
        grid->addWidget(m_messages[i], row, 1);
        ++row;
        if (i == 1) {
            auto *note = new QLabel(
                QStringLiteral("^ messaggio per prosecuzione terapia (INR vicino al target) ^"), messages);
            note->setObjectName(QStringLiteral("Label2"));
            grid->addWidget(note, row++, 1);
        }
    }
    m_messageOn[7] = new QCheckBox(QStringLiteral("riga riassuntiva: target, INR precedente e ultimo, dose "
                                                  "precedente e nuova con la variazione"),
                                   messages);
    m_messageOn[7]->setObjectName(QStringLiteral("Check2_7"));
    grid->addWidget(m_messageOn[7], row, 0, 1, 2);
    outer->addWidget(messages);
    for (int i = 0; i < 8; ++i)
        connect(m_messageOn[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (m_toggled)
                m_toggled(i, on);
        });

    auto *intervals = new QGroupBox(
        QStringLiteral(
            "  intervallo (espresso in giorni)  tra i controlli nelle varie situazioni di trend degli "
            "ultimi valori INR  "),
        this);
    intervals->setObjectName(QStringLiteral("Frame1"));
    auto *ig = new QGridLayout(intervals);
    ig->addWidget(new QLabel(QStringLiteral("INR in range"), intervals), 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("INR fuori range"), intervals), 0, 3);
    const char *trends[] = {"trend stabile", "lievi variazioni", "instabile"};
    for (int i = 0; i < 6; ++i) {
        const int r = i / 2 + 1;
        const int c = (i % 2) * 2 + 1;
        if (i % 2 == 0)
            ig->addWidget(new QLabel(QString::fromUtf8(trends[i / 2]), intervals), r, 0);
        m_intervals[i] = new QLineEdit(intervals);
        m_intervals[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        m_intervals[i]->setMaximumWidth(60);
        m_scrolls[i] = new QScrollBar(Qt::Horizontal, intervals);
        m_scrolls[i]->setObjectName(QStringLiteral("HScroll1_%1").arg(i));
        m_scrolls[i]->setRange(GeneralConfig::intervalMinimum(i), GeneralConfig::IntervalMaximum);
        m_scrolls[i]->setMinimumWidth(160);
        const QString tip = i % 2 == 0 ? QStringLiteral("intervallo prossimo controllo se INR in range")
                                       : QStringLiteral("intervallo prossimo controllo se INR fuori  range");
        m_intervals[i]->setToolTip(tip);
        m_scrolls[i]->setToolTip(tip);
        auto *pair = new QHBoxLayout;
        pair->addWidget(m_intervals[i]);
        pair->addWidget(m_scrolls[i], 1);
        ig->addLayout(pair, r, c, 1, 2);
        connect(m_scrolls[i], &QScrollBar::valueChanged, this, [this, i](int v) {
            if (m_intervals[i]->text().trimmed() != QString::number(v))
                m_intervals[i]->setText(QString::number(v));
        });
        // While typing, the bar follows a value within the limits; the box itself is
        // snapped to the limits when the doctor leaves it.
        connect(m_intervals[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            bool ok = false;
            const int v = text.trimmed().toInt(&ok);
            if (ok && v >= m_scrolls[i]->minimum() && v <= m_scrolls[i]->maximum()) {
                const QSignalBlocker block(m_scrolls[i]);
                m_scrolls[i]->setValue(v);
            }
        });
        connect(m_intervals[i], &QLineEdit::editingFinished, this, [this, i] { snap(i); });
    }
    outer->addWidget(intervals);

    auto *switches = new QGroupBox(this);
    auto *sg = new QGridLayout(switches);
    const char *confirmTexts[] = {"conferma calcolo", "conferma data prossimo controllo",
                                  "conferma aggiornamento Millewin"};
    for (int i = 0; i < 3; ++i) {
        m_confirm[i] = new QCheckBox(QString::fromUtf8(confirmTexts[i]), switches);
        m_confirm[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        sg->addWidget(m_confirm[i], i, 0);
    }
    auto *days =
        new QGroupBox(QStringLiteral("giorni aggiunti al referto dopo la data del controllo"), switches);
    auto *dl = new QHBoxLayout(days);
    for (int i = 0; i < 5; ++i) {
        m_extraDays[i] = new QRadioButton(QString::number(i), days);
        m_extraDays[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        dl->addWidget(m_extraDays[i]);
    }
    sg->addWidget(days, 0, 1, 3, 1);
    m_minimise = new QCheckBox(
        QStringLiteral("minimizza variabilità delle dosi nelle fasi di rientro nel range INR richiesto"),
        switches);
    m_minimise->setObjectName(QStringLiteral("Check5"));
    m_html = new QCheckBox(QStringLiteral("visualizza referto tabellare (stile web) per default"), switches);
    m_html->setObjectName(QStringLiteral("Check4"));
    m_tablets = new QCheckBox(QStringLiteral("visualizza disegno pillole"), switches);
    m_tablets->setObjectName(QStringLiteral("Check3"));
    sg->addWidget(m_minimise, 3, 0, 1, 2);
    sg->addWidget(m_html, 4, 0, 1, 2);
    sg->addWidget(m_tablets, 5, 0, 1, 2);
    outer->addWidget(switches);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char *buttonTexts[] = {"salva", "annulla", "default"};
    QPushButton *b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = new QPushButton(QString::fromUtf8(buttonTexts[i]), this);
        b[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b[i]->setAutoDefault(false);
        buttons->addWidget(b[i]);
    }
    outer->addLayout(buttons);
    connect(b[0], &QPushButton::clicked, this, &ConfigWindow::save);
    connect(b[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(b[2], &QPushButton::clicked, this, &ConfigWindow::restoreMessages);

    fill(values);
    resize(kDesignedSize);
}

void ConfigWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("O&pzioni"));
    connect(addWindowAction(this, options, QStringLiteral("aiuto"), QStringLiteral("aiuto"), Qt::Key_F1),
            &QAction::triggered, this,
            [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::Messages), &m_prompter); });
    connect(addWindowAction(this, options, QStringLiteral("salva_chiudi"), QStringLiteral("salva e chiudi"),
                            Qt::Key_F12),
            &QAction::triggered, this, &ConfigWindow::save);
    connect(addWindowAction(this, options, QStringLiteral("ripristina_precedente"),
                            QStringLiteral("ripristina precedente")),
            &QAction::triggered, this, &ConfigWindow::restoreMessages);
    connect(addWindowAction(this, options, QStringLiteral("esci"), QStringLiteral("esci")),
            &QAction::triggered, this, &QDialog::reject);
    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    connect(addWindowAction(this, view, QStringLiteral("ripristina_dimensioni"),
                            QStringLiteral("ripristina dimensioni form")),
            &QAction::triggered, this, [this] {
                showNormal();
                resize(kDesignedSize);
                move(0, 0);
            });
}

void ConfigWindow::fill(const GeneralConfigValues &v)
{
    for (int i = 0; i < 7; ++i) {
        m_messages[i]->setText(v.messages[size_t(i)].text);
        const QSignalBlocker block(m_messageOn[i]);
        m_messageOn[i]->setChecked(v.messages[size_t(i)].on);
    }
    {
        const QSignalBlocker block(m_messageOn[7]);
        m_messageOn[7]->setChecked(v.summaryLine);
    }
    for (int i = 0; i < 6; ++i) {
        m_intervals[i]->setText(QString::number(v.intervals[size_t(i)]));
        snap(i);
    }
    m_confirm[0]->setChecked(v.confirmCalculation);
    m_confirm[1]->setChecked(v.confirmNextControl);
    m_confirm[2]->setChecked(v.askBeforeMillewin);
    m_extraDays[qBound(0, v.extraDays, 4)]->setChecked(true);
    m_minimise->setChecked(v.minimiseReentry);
    m_html->setChecked(v.htmlReport);
    m_tablets->setChecked(v.drawTablets);
}

void ConfigWindow::snap(int index)
{
    const int v = GeneralConfig::snapInterval(index, m_intervals[index]->text());
    m_intervals[index]->setText(QString::number(v));
    const QSignalBlocker block(m_scrolls[index]);
    m_scrolls[index]->setValue(v);
}

GeneralConfigValues ConfigWindow::values() const
{
    GeneralConfigValues v;
    for (int i = 0; i < 7; ++i)
        v.messages[size_t(i)] = {m_messages[i]->text(), m_messageOn[i]->isChecked()};
    v.summaryLine = m_messageOn[7]->isChecked();
    for (int i = 0; i < 6; ++i)
        v.intervals[size_t(i)] = GeneralConfig::snapInterval(i, m_intervals[i]->text());
    v.confirmCalculation = m_confirm[0]->isChecked();
    v.confirmNextControl = m_confirm[1]->isChecked();
    v.askBeforeMillewin = m_confirm[2]->isChecked();
    for (int i = 0; i < 5; ++i)
        if (m_extraDays[i]->isChecked())
            v.extraDays = i;
    v.minimiseReentry = m_minimise->isChecked();
    v.htmlReport = m_html->isChecked();
    v.drawTablets = m_tablets->isChecked();
    return v;
}

void ConfigWindow::save()
{
    for (int i = 0; i < 6; ++i)
        snap(i);
    const GeneralConfigValues v = values();
    QString error;
    if (!GeneralConfig::save(m_service, v, &error)) {
        m_prompter.inform(QStringLiteral("Le impostazioni non sono state salvate:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return;
    }
    m_saved = v;
    accept();
}

void ConfigWindow::restoreMessages()
{
    m_cues.play(3);
    for (int i = 0; i < 7; ++i)
        m_messages[i]->setText(m_startupMessages[size_t(i)]);
}

void ConfigWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_cues.play(2);
    }
}

void ConfigWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}

bool ConfigWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_cues.play(1);
            focusNextChild();
            return true;
        }
    }
    if (box && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}
