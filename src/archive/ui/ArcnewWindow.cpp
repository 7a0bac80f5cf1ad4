#include "ArcnewWindow.h"
#include "ArcnewWindowParts.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "ArchiveDb.h"
#include "ArcnewNotes.h"
#include "Clock.h"
#include "CuePlayer.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "PatientRecordStore.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"
#include "WindowPlacement.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#ifndef VELK_VERSION
#define VELK_VERSION "11.1"
#endif

using namespace arcnew;

ArcnewWindow::ArcnewWindow(ArchiveDb &archive, const QSqlDatabase &service, Prompter &prompter,
                           CuePlayer &cues, const Clock &clock, const QString &doctorCode,
                           QChar decimalSeparator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_indicationStore(service), m_prompter(prompter), m_cues(cues),
      m_clock(clock), m_doctorCode(doctorCode), m_separator(decimalSeparator)
{
    setObjectName(QStringLiteral("arcnew"));
    setWindowTitle(QStringLiteral("Velk " VELK_VERSION " Impostazione Paziente"));
    buildForm();
    resize(kNormalSize);
}

ArcnewWindow::~ArcnewWindow() = default;

// ---------------------------------------------------------------------------------------
// The form

void ArcnewWindow::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);

    auto *columns = new QHBoxLayout;
    outer->addLayout(columns);

    // Personal data, in the order Enter and Tab go through them.
    auto *person = new QGridLayout;
    columns->addLayout(person, 3);
    auto box = [this](int i) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("Text1_%1").arg(i));
        b->setMaxLength(kText1[i].maxLength);
        m_text1[i] = b;
        const bool small = i == kEmailBox;
        if (i != kBirthBox)
            connect(b, &QLineEdit::textEdited, this, [b, small](const QString &text) {
                const QString cased = small ? text.toLower() : text.toUpper();
                if (cased == text)
                    return;
                const int at = b->cursorPosition();
                b->setText(cased);
                b->setCursorPosition(at);
            });
        return b;
    };
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    auto caption = [](int i) { return QString::fromUtf8(kText1[i].caption); };

    // Short boxes are as wide as their longest text.
    auto sized = [this, &box](int i, int characters) {
        QLineEdit *b = box(i);
        const int width = b->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + 16;
        if (characters <= 10)
            b->setFixedWidth(width);
        else
            b->setMinimumWidth(width);
        return b;
    };
    person->addWidget(label(caption(0)), 0, 0);
    person->addWidget(box(0), 0, 1);
    person->addWidget(label(caption(1)), 1, 0);
    person->addWidget(box(1), 1, 1);

    person->addWidget(label(QStringLiteral("sesso biol")), 2, 0);
    auto *sexRow = new QHBoxLayout;
    auto *sexGroup = new QButtonGroup(this);
    const char *sexTips[] = {"MASCHIO", "FEMMINA"};
    for (int i = 0; i < 2; ++i) {
        m_sex[i] = new QRadioButton(i == 0 ? QStringLiteral("M") : QStringLiteral("F"), this);
        m_sex[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        m_sex[i]->setToolTip(QString::fromLatin1(sexTips[i]));
        sexGroup->addButton(m_sex[i]);
        sexRow->addWidget(m_sex[i]);
    }
    sexRow->addStretch(1);
    sexRow->addWidget(label(caption(kBirthBox)));
    sexRow->addWidget(sized(kBirthBox, 10));
    person->addLayout(sexRow, 2, 1);

    person->addWidget(label(caption(3)), 3, 0);
    person->addWidget(box(3), 3, 1);
    person->addWidget(label(caption(6)), 4, 0);
    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(box(6), 1);
    placeRow->addWidget(label(caption(7)));
    placeRow->addWidget(sized(7, 2));
    placeRow->addWidget(label(caption(kCapBox)));
    placeRow->addWidget(sized(kCapBox, 5));
    person->addLayout(placeRow, 4, 1);
    person->addWidget(label(caption(8)), 5, 0);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(sized(8, 12));
    phoneRow->addWidget(sized(9, 12));
    person->addLayout(phoneRow, 5, 1);
    person->addWidget(label(caption(kEmailBox)), 6, 0);
    person->addWidget(box(kEmailBox), 6, 1);
    person->addWidget(label(caption(kTaxCodeBox)), 7, 0);
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(sized(kTaxCodeBox, 20));
    m_millewinMark = new QLabel(QStringLiteral("Millewin"), this);
    m_millewinMark->setObjectName(QStringLiteral("Image1"));
    m_millewinMark->setToolTip(QStringLiteral("connesso Millewin©"));
    m_millewinMark->hide();
    taxRow->addWidget(m_millewinMark);
    taxRow->addStretch(1);
    person->addLayout(taxRow, 7, 1);

    // The therapy.
    auto *therapy = new QGridLayout;
    columns->addLayout(therapy, 2);
    therapy->addWidget(label(QStringLiteral("problema")), 0, 0);
    m_indication = new QComboBox(this);
    m_indication->setObjectName(QStringLiteral("Combo1"));
    m_indication->setEditable(true); // free text is accepted too
    m_indication->setInsertPolicy(QComboBox::NoInsert);
    therapy->addWidget(m_indication, 0, 1, 1, 3);
    connect(m_indication, &QComboBox::activated, this, [this](int index) {
        warnProblemLink(index);
        chooseIndication(index);
    });

    therapy->addWidget(label(QStringLiteral("RANGE INR")), 1, 0);
    const char *rangeCaptions[] = {"min", "target", "max"};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->addWidget(label(QString::fromLatin1(rangeCaptions[i])));
        m_range[i] = new QLineEdit(this);
        m_range[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        m_range[i]->setMaxLength(4);
        column->addWidget(m_range[i]);
        therapy->addLayout(column, 1, i + 1);
    }

    therapy->addWidget(label(QStringLiteral("FARMACO")), 2, 0);
    auto *drugGroup = new QButtonGroup(this);
    const char *drugs[] = {"WARFARIN", "ACENOCUMAROLO"};
    for (int i = 0; i < 2; ++i) {
        m_drug[i] = new QRadioButton(QString::fromLatin1(drugs[i]), this);
        m_drug[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        drugGroup->addButton(m_drug[i]);
        therapy->addWidget(m_drug[i], 2 + i, 1, 1, 3);
    }

    const struct {
        const char *caption, *tip;
    } checks[] = {
        {"limita fraz. compresse ", "evita quando poss. frazionamento compresse (usa Sintrom 1 mg)"},
        {"controllo INR sempre disponibile",
         "non tenere conto del weekend nell'indicare la data del prossimo controllo"},
        {"usa solo cp da 4 mg", "utilizza solo compressa da 4 mg"},
    };
    for (int i = 0; i < 3; ++i) {
        m_check[i] = new QCheckBox(QString::fromUtf8(checks[i].caption), this);
        m_check[i]->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        m_check[i]->setToolTip(QString::fromUtf8(checks[i].tip));
        therapy->addWidget(m_check[i], 4 + i, 0, 1, 4);
    }
    m_check[2]->setEnabled(false);
    connect(m_drug[1], &QRadioButton::toggled, m_check[2], &QCheckBox::setEnabled);

    auto *statusGroup = new QButtonGroup(this);
    const char *states[] = {"status attivo", "status inattivo"};
    auto *statusRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QRadioButton(QString::fromLatin1(states[i]), this);
        m_status[i]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        statusGroup->addButton(m_status[i]);
        statusRow->addWidget(m_status[i]);
    }
    therapy->addLayout(statusRow, 7, 0, 1, 4);
    buildProblemGrid(therapy, 8);

    // The notes and the body measures.
    auto *noteLabel = label(QStringLiteral("note"));
    outer->addWidget(noteLabel);
    m_notes = new ArcnewNotes(this);
    m_notes->setObjectName(QStringLiteral("rtf1"));
    m_notes->setToolTip(QStringLiteral("spazio per commenti, indicazioni, avvertenze"));
    outer->addWidget(m_notes, 1);

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    auto *measures = new QGroupBox(QStringLiteral(" dati antropometrici "), this);
    measures->setObjectName(QStringLiteral("Frame3"));
    auto *measureRow = new QHBoxLayout(measures);
    const char *measureCaptions[] = {"peso Kg", "altezza cm"};
    auto *validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), this);
    for (int i = 0; i < 2; ++i) {
        measureRow->addWidget(new QLabel(QString::fromLatin1(measureCaptions[i]), measures));
        m_measure[i] = new QLineEdit(measures);
        m_measure[i]->setObjectName(QStringLiteral("Text3_%1").arg(i));
        m_measure[i]->setMaxLength(5);
        m_measure[i]->setValidator(validator); // also for pasted text
        measureRow->addWidget(m_measure[i]);
        connect(m_measure[i], &QLineEdit::textChanged, this, &ArcnewWindow::updateBmi);
    }
    measureRow->addWidget(new QLabel(QStringLiteral("BMI"), measures));
    m_bmi = new QLabel(measures);
    m_bmi->setObjectName(QStringLiteral("Label3"));
    m_bmi->setToolTip(QStringLiteral("BMI"));
    m_bmi->setMinimumWidth(48);
    measureRow->addWidget(m_bmi);
    bottom->addWidget(measures);
    bottom->addStretch(1);

    m_save = new QPushButton(QStringLiteral("SALVA"), this);
    m_save->setObjectName(QStringLiteral("Command1_0"));
    m_cancel = new QPushButton(QStringLiteral("ANNULLA"), this);
    m_cancel->setObjectName(QStringLiteral("Command1_1"));
    for (QPushButton *b : {m_save, m_cancel}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(m_save, &QPushButton::clicked, this, [this] { salvaEdEsci(); });
    connect(m_cancel, &QPushButton::clicked, this, &ArcnewWindow::reject);

    // Enter moves on in every box, list and option; the focused box is yellow.
    for (QLineEdit *b : m_text1)
        b->installEventFilter(this);
    for (QLineEdit *b : m_range)
        b->installEventFilter(this);
    for (QLineEdit *b : m_measure)
        b->installEventFilter(this);
    QList<QWidget *> others = {m_indication, m_indication->lineEdit()};
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{m_sex[0], m_sex[1], m_drug[0], m_drug[1], m_check[0],
                                                  m_check[1], m_check[2], m_status[0], m_status[1]})
        others << b;
    for (QWidget *w : others)
        w->installEventFilter(this);

    buildMenus(bar);
    m_notes->setPopup(m_formatMenu);
}

void ArcnewWindow::buildMenus(QMenuBar *bar)
{
    auto add = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key = {}) {
        return addWindowAction(this, menu, QString::fromLatin1(name), text, key);
    };

    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    connect(add(options, "salva_ed_esci", QStringLiteral("salva ed esci"), Qt::Key_F12), &QAction::triggered,
            this, [this] { salvaEdEsci(); });
    connect(add(options, "annulla_e_chiudi", QStringLiteral("annulla e chiudi"),
                QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &ArcnewWindow::reject);

    // The Millewin commands come with the Millewin link.
    m_importMenu = bar->addMenu(QStringLiteral("&Importa"));
    m_importMenu->setObjectName(QStringLiteral("Importa"));
    add(m_importMenu, "millewin", QStringLiteral("millewin"))->setEnabled(false);
    m_importMenu->setEnabled(false);
    m_linkMenu = bar->addMenu(QStringLiteral("Collegamento"));
    m_linkMenu->setObjectName(QStringLiteral("Collegamento"));
    add(m_linkMenu, "collega_paziente_mw", QStringLiteral("collega paziente a mw"))->setEnabled(false);
    add(m_linkMenu, "rimuovi_collegamento_mw", QStringLiteral("rimuovi collegamento mw"))->setEnabled(false);
    m_linkMenu->setEnabled(false);

    m_formatMenu = bar->addMenu(QStringLiteral("Formattazione testo"));
    m_formatMenu->setObjectName(QStringLiteral("Formattazione"));
    connect(add(m_formatMenu, "seleziona_tutto", QStringLiteral("seleziona tutto"),
                QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, m_notes, &QTextEdit::selectAll);
    connect(add(m_formatMenu, "copia", QStringLiteral("copia")), &QAction::triggered, m_notes,
            &QTextEdit::copy);
    connect(add(m_formatMenu, "incolla", QStringLiteral("incolla")), &QAction::triggered, m_notes,
            &QTextEdit::paste);
    QMenu *character = m_formatMenu->addMenu(QStringLiteral("carattere"));
    connect(add(character, "grassetto", QStringLiteral("grassetto"), QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, m_notes, &ArcnewNotes::toggleBold);
    connect(add(character, "corsivo", QStringLiteral("corsivo"), QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, m_notes, &ArcnewNotes::toggleItalic);
    connect(add(character, "aumenta", QStringLiteral("aumenta"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, m_notes, &ArcnewNotes::grow);
    connect(add(character, "riduci", QStringLiteral("riduci"), QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, m_notes, &ArcnewNotes::shrink);
    QMenu *colour = m_formatMenu->addMenu(QStringLiteral("colore"));
    const struct {
        const char *name;
        QRgb rgb;
    } colours[] = {{"nero", qRgb(0, 0, 0)},
                   {"blu", qRgb(0, 0, 255)},
                   {"rosso", qRgb(255, 0, 0)},
                   {"magenta", qRgb(255, 0, 255)},
                   {"arancio", qRgb(255, 128, 0)}};
    for (const auto &c : colours) {
        const QColor value = QColor::fromRgb(c.rgb);
        connect(add(colour, c.name, QString::fromLatin1(c.name)), &QAction::triggered, this,
                [this, value] { m_notes->setColour(value); });
    }
    QMenu *paragraph = m_formatMenu->addMenu(QStringLiteral("paragrafo"));
    const struct {
        const char *name, *text;
        Qt::Key key;
        Qt::Alignment alignment;
    } alignments[] = {{"allinea_sinistra", "allinea a sinistra", Qt::Key_S, Qt::AlignLeft},
                      {"allinea_centro", "allinea al centro", Qt::Key_C, Qt::AlignHCenter},
                      {"allinea_destra", "allinea a destra", Qt::Key_D, Qt::AlignRight}};
    for (const auto &a : alignments) {
        const Qt::Alignment alignment = a.alignment;
        connect(add(paragraph, a.name, QString::fromLatin1(a.text), QKeySequence(Qt::CTRL | a.key)),
                &QAction::triggered, this, [this, alignment] { m_notes->align(alignment); });
    }
    connect(add(m_formatMenu, "rimuovi_formattazione", QStringLiteral("rimuovi formattazione")),
            &QAction::triggered, m_notes, &ArcnewNotes::removeFormatting);

    QMenu *view = bar->addMenu(QStringLiteral("View"));
    connect(add(view, "ripristina_dimensioni", QStringLiteral("ripristina dimensioni form")),
            &QAction::triggered, this, &ArcnewWindow::restoreSize);

    // The documents for the patient come with their files.
    QMenu *documents = bar->addMenu(QStringLiteral("Documentazione per Assistito"));
    auto document = [this](const char *name) {
        return [this, name] { openHelpDocument(this, QString::fromLatin1(name), &m_prompter); };
    };
    connect(add(documents, "istruzioni_tao", QStringLiteral("Istruzioni TAO")), &QAction::triggered, this,
            document(HelpDocuments::PatientInfo));
    connect(add(documents, "scheda_fcsa", QStringLiteral("Scheda FCSA")), &QAction::triggered, this,
            document(HelpDocuments::PatientBooklet));
    QMenu *help = bar->addMenu(QStringLiteral("Aiuto"));
    connect(add(help, "scheda_paziente", QStringLiteral("scheda paziente"), Qt::Key_F1), &QAction::triggered,
            this, document(HelpDocuments::PatientWindow));
}

void ArcnewWindow::restoreSize()
{
    showNormal();
    resize(kNormalSize);
}

QString ArcnewWindow::number(double value) const
{
    return NumberFormat::pattern(float(value), QStringLiteral("#0.0#"), m_separator);
}
