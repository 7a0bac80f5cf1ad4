/*
 * Shows and sets the report's logo, kept in configuration record 1. The constructor resolves the
 * stored name against the logo folder and keeps two states: m_chosen is the picture on screen, and
 * m_on with m_file is the confirmed result the caller reads. LOAD changes only m_chosen. OK and NO
 * LOGO write record 1 and update the confirmed values before accepting; if the write fails the
 * window stays open and shows the database error.
 */
#include "LogoWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "LogoSetting.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "WindowActions.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSqlError>

LogoWindow::LogoWindow(ServiceDb &service, Prompter &prompter, const QString &logoFolder,
                       const QString &startFolder, QWidget *parent)
    : QDialog(parent), m_service(service), m_prompter(prompter), m_startFolder(startFolder)
{
    setObjectName(QStringLiteral("logo"));
    setWindowTitle(QStringLiteral(" - Inserimento Logo"));
    const ConfigRecord r = service.record(1);
    m_file = LogoSetting::resolve(r.testo, logoFolder);
    // The logo counts as on only when the record's switch is set and its name resolved to a file;
    // otherwise nothing starts as chosen.
    m_on = r.switchOn && !m_file.isEmpty();
    m_chosen = m_on ? m_file : QString();

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    QMenu *menu = bar->addMenu(QStringLiteral("&File"));
    auto add = [&](const char *name, const char *text, const QKeySequence &key) {
        return addWindowAction(this, menu, QString::fromLatin1(name), QString::fromLatin1(text), key);
    };
    connect(add("carica_file", "load file", Qt::Key_F2), &QAction::triggered, this, &LogoWindow::load);
    connect(add("accetta", "accetta e chiudi", Qt::Key_F12), &QAction::triggered, this, &LogoWindow::ok);
    QMenu *helpMenu = bar->addMenu(QStringLiteral("&Help"));
    connect(addWindowAction(this, helpMenu, QStringLiteral("aiuto"), QStringLiteral("aiuto"), Qt::Key_F1),
            &QAction::triggered, this,
            [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::Logo)); });
    layout->setMenuBar(bar);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(300, 160);
    m_picture->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_picture, 1);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    auto *buttons = new QHBoxLayout;
    const char *captions[3] = {"LOAD", "OK", "NO LOGO"};
    QPushButton *b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        b[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b[i]->setAutoDefault(false);
        buttons->addWidget(b[i]);
    }
    layout->addLayout(buttons);
    connect(b[0], &QPushButton::clicked, this, &LogoWindow::load);
    connect(b[1], &QPushButton::clicked, this, &LogoWindow::ok);
    connect(b[2], &QPushButton::clicked, this, &LogoWindow::noLogo);
    // Integer division gives a height of 326.
    resize(420, 4900 / 15);
    showLogo();
}

void LogoWindow::showLogo()
{
    // There are three cases: no file clears the picture and says so; a file that does not load as
    // a picture clears the picture but still shows its name and byte size; a readable one is
    // scaled to the label's current size, keeping its proportions.
    const QPixmap picture(m_chosen);
    if (m_chosen.isEmpty() || picture.isNull()) {
        m_picture->clear();
        if (m_chosen.isEmpty()) {
            m_label->setText(QStringLiteral("Logo attualmente non selezionato"));
            return;
        }
    } else {
        m_picture->setPixmap(picture.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_label->setText(QStringLiteral("il logo in uso è ") + m_chosen + QStringLiteral(" dimensioni bytes ") +
                     QString::number(QFileInfo(m_chosen).size()));
}

void LogoWindow::load()
{
    const std::optional<QString> file = m_prompter.chooseFile(
        QStringLiteral("logo"), QStringLiteral("file immagine (*.gif *.jpg *.jpeg *.png *.bmp)"), false, m_startFolder);
    // A cancelled or blank choice leaves the shown picture as it was.
    if (!file || file->trimmed().isEmpty())
        return;
    // Kept in the form LogoSetting::stored gives, which is also what ok writes to the record.
    m_chosen = LogoSetting::stored(*file);
    showLogo();
}

void LogoWindow::ok()
{
    // Nothing chosen: nothing to switch on.
    if (m_chosen.isEmpty()) {
        // Accepting without writing leaves m_on and m_file as the constructor read them.
        accept();
        return;
    }
    // Read first so the record's other fields are written back unchanged; the number is set in
    // case the record was not found.
    ConfigRecord r = m_service.record(1);
    r.number = 1;
    r.testo = m_chosen;
    r.switchOn = true;
    if (!m_service.writeRecord(r)) {
        m_prompter.inform(QStringLiteral("impossibile salvare il logo:\n") + m_service.db().lastError().text());
        return;
    }
    m_on = true;
    m_file = m_chosen;
    accept();
}

void LogoWindow::noLogo()
{
    ConfigRecord r = m_service.record(1);
    r.number = 1;
    // Stores LogoSetting's marker for no logo, with the switch off.
    r.testo = LogoSetting::none();
    r.switchOn = false;
    if (!m_service.writeRecord(r)) {
        m_prompter.inform(QStringLiteral("impossibile salvare il logo:\n") + m_service.db().lastError().text());
        return;
    }
    m_on = false;
    m_file.clear();
    accept();
}

// Saves the placement on any close, whether accept or reject.
void LogoWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
