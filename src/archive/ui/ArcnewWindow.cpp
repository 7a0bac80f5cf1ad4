#include "ArcnewWindow.h"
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

namespace {

// The boxes of Text1 by index: caption, longest text, and whether letters become
// small (the e-mail) rather than capitals.
struct BoxSpec {
    const char *caption;
    int maxLength;
};
const BoxSpec kText1[11] = {
    {"cognome", 50},      {"nome", 50}, {"nascita (gg-mm-aaaa)", 10}, {"indirizzo-civico", 50},
    {"email", 50},        {"CAP", 5},   {"comune resid.", 50},        {"prov", 2},
    {"telef / cell", 25}, {"", 25},     {"codice fiscale", 16},
};
constexpr int kBirthBox = 2;
constexpr int kEmailBox = 4;
constexpr int kCapBox = 5;
constexpr int kTaxCodeBox = 10;

// The normal size of the window: 10890 x 8025 twips.
const QSize kNormalSize(10890 / WindowPlacement::twipsPerPixel, 8025 / WindowPlacement::twipsPerPixel);

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QString duplicateIdMessage()
{
    return QStringLiteral("E' già presente in archivio un record con questo identificativo, se si tratta "
                          "sicuramente di altro paziente, cambiate qualche carattere nel nome");
}

} // namespace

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

// ---------------------------------------------------------------------------------------
// Opening

void ArcnewWindow::fillIndications()
{
    m_indications = m_indicationStore.all();
    m_indication->clear();
    for (const Indication &i : m_indications)
        m_indication->addItem(i.patologia);
    if (!m_indications.isEmpty()) {
        m_indication->setCurrentIndex(0);
        chooseIndication(0);
    }
}

void ArcnewWindow::chooseIndication(int index)
{
    if (index < 0 || index >= m_indications.size())
        return;
    const Indication &i = m_indications.at(index);
    m_range[0]->setText(number(i.min));
    m_range[1]->setText(number(i.target));
    m_range[2]->setText(number(i.max));
}

void ArcnewWindow::startNew()
{
    m_mode = PatientWindowMode::New;
    m_loaded.reset();
    m_previousId.clear();
    m_result.reset();
    fillIndications();
    m_status[0]->setChecked(true);
    setMillewinLink({}); // a patient typed in directly carries no link
    setProblems({});
    m_shownIndication = m_indication->currentText();
    m_text1[0]->setFocus();
}

bool ArcnewWindow::startEdit(const QString &id)
{
    m_mode = PatientWindowMode::Edit;
    m_result.reset();
    fillIndications();
    m_status[0]->setChecked(true);
    m_millewinMark->hide();
    QString error;
    m_loaded = PatientRecordStore(m_archive).load(id, &error);
    if (!m_loaded) {
        // A row that cannot be read is not a patient deleted meanwhile.
        if (!error.isEmpty())
            FailureReport::show(
                m_prompter, m_log, QStringLiteral("arcnew:carica"),
                {QStringLiteral("Errore di lettura dell'archivio: non è stato possibile leggere la "
                                "scheda del paziente.\n(") +
                     error + QLatin1Char(')'),
                 QStringLiteral("Errore di lettura dell'archivio"), PromptButtons::Ok, PromptIcon::Critical});
        else
            m_prompter.inform(QStringLiteral("Il paziente non è più presente in archivio."), QString(),
                              PromptIcon::Warning);
        return false;
    }
    m_previousId = id;
    showRecord(*m_loaded);
    setMillewinLink(
        {m_loaded->milleImport, m_loaded->milleCodice, m_loaded->milleUserId, m_loaded->milleProblemCode});
    m_shownIndication = m_indication->currentText();
    m_selectOnFocus = m_text1[0];
    m_text1[0]->setFocus();
    m_text1[0]->selectAll();
    return true;
}

void ArcnewWindow::showRecord(const PatientRecord &r)
{
    m_millewinMark->setVisible(r.milleImport);
    m_text1[0]->setText(r.cognome);
    m_text1[1]->setText(r.nome);
    m_sex[r.sesso == QLatin1String("M") ? 0 : 1]->setChecked(true);
    m_text1[kBirthBox]->setText(r.nascita.isValid() ? r.nascita.toString(QStringLiteral("dd-MM-yyyy"))
                                                    : QString());
    m_text1[3]->setText(r.indirizzo);
    m_text1[kEmailBox]->setText(r.email);
    m_text1[kCapBox]->setText(r.cap);
    m_text1[6]->setText(r.comune);
    m_text1[7]->setText(r.provincia);
    m_text1[8]->setText(r.telefono);
    m_text1[9]->setText(r.cellulare);
    m_indication->setEditText(r.diagnosi);
    // Rows made before the tax code had a column of its own hold it only as the id: show
    // the id rather than an empty box, which would make the doctor type it again.
    const QString taxCode = r.taxCode.trimmed();
    m_text1[kTaxCodeBox]->setText(taxCode.isEmpty() ? r.id.trimmed() : taxCode);
    m_range[0]->setText(number(r.min));
    m_range[1]->setText(number(r.target));
    m_range[2]->setText(number(r.max));
    m_measure[0]->setText(r.weight ? number(*r.weight) : QString());
    m_measure[1]->setText(r.height ? number(*r.height) : QString());
    updateBmi();
    m_drug[r.acenocoumarol ? 1 : 0]->setChecked(true);
    m_check[0]->setChecked(r.noQuarters);
    m_check[1]->setChecked(r.alwaysAvailable);
    // An acenocoumarol patient without the flag uses only 4 mg tablets, as loading reads
    // him: saving the window must not switch that off behind the doctor's back.
    m_check[2]->setChecked(r.fourMgOnly.value_or(r.acenocoumarol));
    m_check[2]->setEnabled(r.acenocoumarol);
    m_notes->setStored(r.commenti);
    m_status[r.active ? 0 : 1]->setChecked(true);
}

void ArcnewWindow::updateBmi()
{
    const std::optional<double> weight = PatientRecordCheck::measure(m_measure[0]->text());
    const std::optional<double> height = PatientRecordCheck::measure(m_measure[1]->text());
    const std::optional<double> bmi = weight && height ? bodyMassIndex(*weight, *height) : std::nullopt;
    m_bmi->setText(bmi ? NumberFormat::pattern(*bmi, QStringLiteral("##.##"), m_separator) : QString());
}

std::optional<ArcnewResult> ArcnewWindow::run()
{
    exec();
    return m_result;
}

// ---------------------------------------------------------------------------------------
// Saving

PatientForm ArcnewWindow::form() const
{
    PatientForm f;
    f.cognome = m_text1[0]->text();
    f.nome = m_text1[1]->text();
    f.nascita = m_text1[kBirthBox]->text();
    f.sesso = m_sex[0]->isChecked()   ? QStringLiteral("M")
              : m_sex[1]->isChecked() ? QStringLiteral("F")
                                      : QString();
    f.indirizzo = m_text1[3]->text();
    f.email = m_text1[kEmailBox]->text();
    f.cap = m_text1[kCapBox]->text();
    f.comune = m_text1[6]->text();
    f.provincia = m_text1[7]->text();
    f.telefono = m_text1[8]->text();
    f.cellulare = m_text1[9]->text();
    f.taxCode = m_text1[kTaxCodeBox]->text();
    f.diagnosi = m_indication->currentText();
    f.min = m_range[0]->text();
    f.target = m_range[1]->text();
    f.max = m_range[2]->text();
    if (m_drug[0]->isChecked() || m_drug[1]->isChecked())
        f.acenocoumarol = m_drug[1]->isChecked();
    f.noQuarters = m_check[0]->isChecked();
    f.alwaysAvailable = m_check[1]->isChecked();
    f.fourMgOnly = m_check[2]->isChecked();
    f.active = m_status[0]->isChecked();
    f.commenti = m_notes->stored();
    f.weight = m_measure[0]->text();
    f.height = m_measure[1]->text();
    return f;
}

void ArcnewWindow::focusField(PatientField field)
{
    QWidget *w = nullptr;
    switch (field) {
    case PatientField::None:
        return;
    case PatientField::Surname:
        w = m_text1[0];
        break;
    case PatientField::Name:
        w = m_text1[1];
        break;
    case PatientField::BirthDate:
        w = m_text1[kBirthBox];
        break;
    case PatientField::Sex:
        w = m_sex[0];
        break;
    case PatientField::Min:
        w = m_range[0];
        break;
    case PatientField::Target:
        w = m_range[1];
        break;
    case PatientField::Max:
        w = m_range[2];
        break;
    case PatientField::Drug:
        w = m_drug[0];
        break;
    case PatientField::Cap:
        w = m_text1[kCapBox];
        break;
    case PatientField::TaxCode:
        w = m_text1[kTaxCodeBox];
        break;
    }
    w->setFocus(Qt::OtherFocusReason);
}

bool ArcnewWindow::salvaEdEsci()
{
    const PatientForm f = form();
    const QDate today = m_clock.today();
    const PatientCheck check = verifica_input(f, today);
    if (!check.valid()) {
        m_prompter.inform(check.message);
        focusField(check.focus);
        return false;
    }
    PatientRecord record =
        PatientRecordCheck::record(f, check, m_loaded.value_or(PatientRecord()), today, m_doctorCode);
    record.milleImport = m_link.milleImport;
    record.milleCodice = m_link.codice;
    record.milleUserId = m_link.userid;
    record.milleProblemCode = m_link.problemCode;
    const PatientSaveOutcome out = PatientRecordStore(m_archive).salva_record(m_mode, m_previousId, record);
    switch (out.result) {
    case PatientSaveResult::Saved:
        m_result = ArcnewResult{record.id, true, record, m_previousId};
        accept();
        return true;
    case PatientSaveResult::DuplicateId:
        m_prompter.inform(duplicateIdMessage());
        if (m_mode == PatientWindowMode::New) {
            // Most likely the patient is in the archive already: the main window loads him.
            m_result = ArcnewResult{record.id, false, {}, {}};
            accept();
            return true;
        }
        focusField(PatientField::TaxCode);
        return false;
    case PatientSaveResult::NotFound:
        m_prompter.inform(
            QStringLiteral("Il paziente non è più presente in archivio: le modifiche non sono state "
                           "salvate."),
            QString(), PromptIcon::Warning);
        return false;
    case PatientSaveResult::Failed:
        break;
    }
    FailureReport::show(m_prompter, m_log, QStringLiteral("arcnew:salva"),
                        {QStringLiteral("Il record non è stato salvato: errore del database.\n") + out.error,
                         QString(), PromptButtons::Ok, PromptIcon::Critical});
    return false;
}

void ArcnewWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------
// Keys and focus

bool ArcnewWindow::separatorKey(QLineEdit *box)
{
    // the text that stays once a selection is replaced
    QString rest = box->text();
    if (box->hasSelectedText())
        rest.remove(box->selectionStart(), box->selectedText().size());
    if (rest.contains(QLatin1Char(',')) || rest.contains(QLatin1Char('.'))) {
        m_cues.play(2);
        return true;
    }
    box->insert(QString(m_separator));
    return true;
}

bool ArcnewWindow::rangeKey(QLineEdit *box, QKeyEvent *key)
{
    const QString text = key->text();
    if (text == QLatin1String(".") || text == QLatin1String(","))
        return separatorKey(box);
    return false; // any other character is the box's own
}

bool ArcnewWindow::measureKey(QLineEdit *box, QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // copy, paste, undo: the validator keeps pasted text to numbers
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, Delete, arrows, Tab
    if (text == QLatin1String(".") || text == QLatin1String(","))
        return separatorKey(box);
    const QChar c = text.at(0);
    return !(c.isDigit() && c.unicode() < 128); // other characters are dropped
}

bool ArcnewWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool isOwnBox = box && box != m_indication->lineEdit();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key) && key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        if (box == m_range[0] || box == m_range[1] || box == m_range[2])
            return rangeKey(box, key);
        if (box == m_measure[0] || box == m_measure[1])
            return measureKey(box, key);
        break;
    }
    case QEvent::FocusIn:
        if (isOwnBox) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, Qt::yellow);
            box->setPalette(p);
            // Let the box take the focus first: it selects its text on Tab, and the caret
            // belongs at the end. Coming back to the window leaves the box as it was
            // (a record opens with the surname selected).
            static_cast<QObject *>(box)->event(event);
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (box == m_selectOnFocus) {
                box->selectAll(); // the dialog's own focus when it shows comes as a Tab
                m_selectOnFocus = nullptr;
            } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                box->deselect();
                box->end(false);
            }
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (isOwnBox) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, Qt::white);
            box->setPalette(p);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
