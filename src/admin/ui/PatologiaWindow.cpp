#include "PatologiaWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "CuePlayer.h"
#include "PlacementSaver.h"
#include "IndicationRules.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QTextDocument>
#include <QTextEdit>

PatologiaWindow::PatologiaWindow(const QSqlDatabase &service, Prompter &prompter, CuePlayer &cues,
                                 QChar decimalSeparator, QWidget *parent)
    : QDialog(parent), m_store(service), m_prompter(prompter), m_cues(cues), m_separator(decimalSeparator)
{
    setObjectName(QStringLiteral("patologia"));
    setWindowTitle(QStringLiteral("Velk 8.5  -  Modulo per associazione patologie con range INR"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *buttons = new QVBoxLayout;
    body->addLayout(buttons);
    struct {
        const char *name, *text, *tip;
        void (PatologiaWindow::*slot)();
    } commands[] = {
        {"Command1_0", "stampa", "stampa scheda corrente", &PatologiaWindow::printRecord},
        {"Command1_1", "nuovo", "inserisci nuovo item", &PatologiaWindow::newRecord},
        {"Command1_2", "cancella", "cancella item corrente", &PatologiaWindow::deleteCurrent},
        {"Command1_3", "salva", "salva", nullptr},
        {"Command1_4", "EXIT", "chiudi modulo", nullptr},
    };
    for (const auto &c : commands) {
        auto *b = new QPushButton(QString::fromUtf8(c.text), this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setToolTip(QString::fromUtf8(c.tip));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (c.slot)
            connect(b, &QPushButton::clicked, this, c.slot);
    }
    connect(findChild<QPushButton *>(QStringLiteral("Command1_3")), &QPushButton::clicked, this, [this] { save(); });
    connect(findChild<QPushButton *>(QStringLiteral("Command1_4")), &QPushButton::clicked, this, &PatologiaWindow::reject);
    buttons->addStretch(1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    body->addWidget(m_list, 2);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { loadRow(m_list->row(item)); });

    auto *form = new QGridLayout;
    body->addLayout(form, 3);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_patologia"));
    form->addWidget(new QLabel(QStringLiteral("patologia"), this), 0, 0);
    form->addWidget(m_name, 0, 1, 1, 5);
    const char *rangeNames[] = {"txt_min", "txt_target", "txt_max"};
    const char *rangeLabels[] = {"min", "target", "max"};
    for (int i = 0; i < 3; ++i) {
        m_range[i] = new QLineEdit(this);
        m_range[i]->setObjectName(QString::fromLatin1(rangeNames[i]));
        m_range[i]->setMaxLength(5);
        m_range[i]->installEventFilter(this);
        form->addWidget(new QLabel(QString::fromLatin1(rangeLabels[i]), this), 1, i * 2);
        form->addWidget(m_range[i], 1, i * 2 + 1);
        connect(m_range[i], &QLineEdit::textEdited, this, [this] {
            if (!m_loading)
                m_changed = true;
        });
    }
    m_lastRangeBox = m_range[1];
    auto *arrows = new QHBoxLayout;
    auto *down = new QPushButton(QStringLiteral("▼"), this);
    down->setObjectName(QStringLiteral("Command2_0"));
    auto *up = new QPushButton(QStringLiteral("▲"), this);
    up->setObjectName(QStringLiteral("Command2_1"));
    for (QPushButton *b : {down, up}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        arrows->addWidget(b);
    }
    connect(down, &QPushButton::clicked, this, [this] { stepRange(false); });
    connect(up, &QPushButton::clicked, this, [this] { stepRange(true); });
    arrows->addStretch(1);
    form->addLayout(arrows, 2, 0, 1, 6);
    form->addWidget(new QLabel(QStringLiteral("Documentazione e note allegate (configurabile dall'utente)"), this), 3, 0, 1, 6);
    m_note = new QTextEdit(this);
    m_note->setObjectName(QStringLiteral("RichTextBox1"));
    m_note->setAcceptRichText(false);
    form->addWidget(m_note, 4, 0, 1, 6);
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    connect(m_note, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });

    buildMenus(bar);
    resize(760, 480);
    fillList();
}

PatologiaWindow::~PatologiaWindow() = default;

void PatologiaWindow::buildMenus(QMenuBar *bar)
{
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    QAction *exit = options->addAction(QStringLiteral("esci"), this, &PatologiaWindow::reject);
    exit->setShortcut(Qt::Key_F12);
    QAction *printList = options->addAction(QStringLiteral("stampa lista"), this, &PatologiaWindow::printList);
    printList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    QMenu *format = bar->addMenu(QStringLiteral("&Formattazione"));
    format->addAction(QStringLiteral("seleziona tutto"), m_note, &QTextEdit::selectAll);
    format->addAction(QStringLiteral("copia"), m_note, &QTextEdit::copy);
    auto scale = [this](int delta) {
        QTextCharFormat f;
        f.setFontPointSize(std::max(6.0, m_note->currentCharFormat().fontPointSize() + delta));
        m_note->mergeCurrentCharFormat(f);
    };
    format->addAction(QStringLiteral("carattere più grande"), this, [scale] { scale(2); });
    format->addAction(QStringLiteral("carattere più piccolo"), this, [scale] { scale(-2); });
    format->addAction(QStringLiteral("grassetto"), this, [this] {
        QTextCharFormat f;
        f.setFontWeight(m_note->currentCharFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        m_note->mergeCurrentCharFormat(f);
    });
    const struct {
        const char *text;
        Qt::GlobalColor colour;
    } colours[] = {{"rosso", Qt::red}, {"blu", Qt::blue}, {"nero", Qt::black}};
    for (const auto &c : colours) {
        const Qt::GlobalColor colour = c.colour;
        format->addAction(QString::fromUtf8(c.text), this, [this, colour] { m_note->setTextColor(colour); });
    }
    format->addAction(QStringLiteral("allinea a sinistra"), this, [this] { m_note->setAlignment(Qt::AlignLeft); });
    format->addAction(QStringLiteral("centra"), this, [this] { m_note->setAlignment(Qt::AlignHCenter); });
    format->addAction(QStringLiteral("allinea a destra"), this, [this] { m_note->setAlignment(Qt::AlignRight); });
    format->addAction(QStringLiteral("rimuovi formattazione"), this, [this] {
        const QString text = m_note->toPlainText();
        m_note->setPlainText(text);
    });

    QMenu *view = bar->addMenu(QStringLiteral("View"));
    view->addAction(QStringLiteral("ripristina dimensioni form"), this, [this] {
        resize(760, 480);
        if (screen())
            move(screen()->availableGeometry().center() - rect().center());
    });
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("come usare il modulo"), QKeySequence(Qt::Key_F1), this,
                    [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::Indications)); })
        ->setObjectName(QStringLiteral("come_usare"));
    help->addAction(QStringLiteral("guida al TAO"), QKeySequence(Qt::CTRL | Qt::Key_F1), this,
                    [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::ClinicalGuide)); })
        ->setObjectName(QStringLiteral("guida_tao"));
}

void PatologiaWindow::fillList()
{
    m_list->clear();
    for (const Indication &i : m_store.all()) {
        auto *item = new QListWidgetItem(i.patologia, m_list);
        item->setData(Qt::UserRole, i.id);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
}

QString PatologiaWindow::number(double value) const
{
    return NumberFormat::general(float(value), m_separator);
}

void PatologiaWindow::setRecord(const Indication &i)
{
    m_loading = true;
    m_currentId = i.id;
    m_name->setText(i.patologia);
    m_note->setPlainText(i.commento);
    m_range[0]->setText(i.id ? number(i.min) : QString());
    m_range[1]->setText(i.id ? number(i.target) : QString());
    m_range[2]->setText(i.id ? number(i.max) : QString());
    m_loading = false;
    m_changed = false;
}

Indication PatologiaWindow::fromBoxes() const
{
    Indication i;
    i.id = m_currentId;
    i.patologia = m_name->text();
    i.commento = m_note->toPlainText();
    i.min = IndicationRules::hundredths(m_range[0]->text()) / 100.0;
    i.target = IndicationRules::hundredths(m_range[1]->text()) / 100.0;
    i.max = IndicationRules::hundredths(m_range[2]->text()) / 100.0;
    return i;
}

bool PatologiaWindow::askToSaveChanges()
{
    if (!m_changed)
        return true;
    const PromptAnswer a = m_prompter.ask({QStringLiteral("il record è stato cambiato. Salvare le modifiche?"),
                                           QString(), PromptButtons::YesNoCancel, PromptIcon::Question});
    if (a == PromptAnswer::Cancel)
        return false;
    if (a == PromptAnswer::Yes)
        return save();
    m_changed = false;
    return true;
}

bool PatologiaWindow::loadRow(int row)
{
    if (row < 0 || row >= m_list->count())
        return false;
    const int id = m_list->item(row)->data(Qt::UserRole).toInt();
    if (!askToSaveChanges())
        return false;
    const Indication found = m_store.find(id);
    if (found.id == 0)
        return false;
    setRecord(found);
    m_mode = 1;
    return true;
}

void PatologiaWindow::newRecord()
{
    m_mode = 2;
    setRecord({});
    m_name->setFocus();
}

bool PatologiaWindow::save()
{
    const IndicationCheck check = IndicationRules::check(m_name->text(), m_range[0]->text(), m_range[1]->text(),
                                                         m_range[2]->text());
    if (!check.ok) {
        m_prompter.inform(check.message);
        QWidget *focus = check.focus == IndicationField::Name ? static_cast<QWidget *>(m_name)
            : check.focus == IndicationField::Min             ? m_range[0]
            : check.focus == IndicationField::Target          ? m_range[1]
                                                              : m_range[2];
        focus->setFocus();
        return false;
    }
    Indication i = fromBoxes();
    if (m_mode == 2 || m_currentId == 0) {
        i.id = m_store.insert(i);
        if (i.id == 0) {
            m_prompter.inform(QStringLiteral("Il nuovo record non è stato archiviato: errore del database."),
                              QString(), PromptIcon::Critical);
            return false;
        }
        m_currentId = i.id;
        m_mode = 1;
        m_changed = false;
        m_prompter.inform(QStringLiteral("Il nuovo record è stato archiviato"));
        fillList();
    } else {
        if (!m_store.update(i)) {
            m_prompter.inform(QStringLiteral("Le modifiche non sono state memorizzate: errore del database."),
                              QString(), PromptIcon::Critical);
            return false;
        }
        m_changed = false;
        m_prompter.inform(QStringLiteral("le modifiche sono state memorizzate"));
        // keep the list's name in step with the record
        for (int r = 0; r < m_list->count(); ++r)
            if (m_list->item(r)->data(Qt::UserRole).toInt() == i.id)
                m_list->item(r)->setText(i.patologia);
    }
    m_list->setFocus();
    return true;
}

void PatologiaWindow::deleteCurrent()
{
    if (m_prompter.ask({QStringLiteral("eliminare il record relativo a ") + m_name->text(),
                        QStringLiteral("Operazione non reversibile"), PromptButtons::YesNoCancel,
                        PromptIcon::Question})
        != PromptAnswer::Yes)
        return;
    if (m_currentId == 0)
        return; // nothing loaded: nothing to delete
    if (m_store.remove(m_currentId)) {
        m_prompter.inform(QStringLiteral("record cancellato"));
        setRecord({});
        m_mode = 1;
        fillList();
    }
}

void PatologiaWindow::stepRange(bool up)
{
    m_lastRangeBox->setText(IndicationRules::step(m_lastRangeBox->text(), up, m_separator));
    m_changed = true;
}

void PatologiaWindow::reject()
{
    if (!askToSaveChanges())
        return;
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::reject();
}

bool PatologiaWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        m_lastRangeBox = box;
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_cues.play(1);
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete)
            return false;
        if (text == QLatin1String(".") || text == QLatin1String(",")) {
            if (box->text().contains(m_separator)) {
                m_cues.play(3);
                return true;
            }
            box->insert(QString(m_separator));
            if (!m_loading)
                m_changed = true;
            return true;
        }
        if (text.size() == 1 && text[0].isDigit())
            return false;
        return true; // anything else is dropped
    }
    return QDialog::eventFilter(watched, event);
}

QPrinter *PatologiaWindow::choosePrinter()
{
    if (m_printerProvider)
        return m_printerProvider();
    m_dialogPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_dialogPrinter.get(), this);
    return dialog.exec() == QDialog::Accepted ? m_dialogPrinter.get() : nullptr;
}

void PatologiaWindow::printRecord()
{
    if (m_prompter.ask({QStringLiteral("Stampare questo record?"), QString(), PromptButtons::YesNoCancel,
                        PromptIcon::Question})
        != PromptAnswer::Yes)
        return;
    QPrinter *printer = choosePrinter();
    if (!printer)
        return;
    printer->setPageMargins(QMarginsF(25.4, 25.4, 25.4, 25.4), QPageLayout::Millimeter);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    const QString range = QStringLiteral("range INR >  min:") + m_range[0]->text() + QStringLiteral("  target: ")
        + m_range[1]->text() + QStringLiteral("  max: ") + m_range[2]->text();
    const QString body = m_name->text().toHtmlEscaped() + QStringLiteral("<br>")
        + range.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")) + QStringLiteral("<br><br>")
        + m_note->toHtml();
    doc.setHtml(body);
    doc.print(printer);
}

void PatologiaWindow::printList()
{
    if (m_prompter.ask({QStringLiteral("Stampare lista patologie?"), QString(), PromptButtons::YesNoCancel,
                        PromptIcon::Question})
        != PromptAnswer::Yes)
        return;
    const QList<Indication> all = m_store.all();
    if (all.isEmpty())
        return;
    QPrinter *printer = choosePrinter();
    if (!printer)
        return;
    QPainter painter(printer);
    QFont font(QStringLiteral("Times New Roman"), 12);
    painter.setFont(QFont(font, printer));
    const QFontMetricsF metrics(painter.font(), printer);
    // Columns counted in average character widths, as a typewriter list would have them.
    const qreal lineHeight = metrics.lineSpacing();
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // On a narrow page the columns close up so that the maximum is never cut off.
    const qreal column = std::min(metrics.averageCharWidth(),
                                  (page.width() - metrics.horizontalAdvance(QStringLiteral("0,00"))) / 76.0);
    qreal y = metrics.ascent();
    for (const Indication &i : all) {
        if (y > page.height()) {
            printer->newPage();
            y = metrics.ascent();
        }
        painter.drawText(QPointF(0, y), i.patologia);
        painter.drawText(QPointF(column * 60, y), number(i.min));
        painter.drawText(QPointF(column * 68, y), number(i.target));
        painter.drawText(QPointF(column * 76, y), number(i.max));
        y += lineHeight;
    }
}
