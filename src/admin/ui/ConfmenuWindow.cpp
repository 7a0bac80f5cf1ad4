#include "ConfmenuWindow.h"

#include "Clock.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RemoteArchiveChoice.h"
#include "WindowActions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace {

struct Entry {
    const char *label;
    const char *menu;
    int key;
    QStyle::StandardPixmap icon;
};

const Entry kEntries[11] = {
    {"aiuto", "Aiuto", Qt::Key_F1, QStyle::SP_DialogHelpButton},
    {"intestazioni  messaggi e conferme", "intestazioni e messaggi", Qt::Key_F2,
     QStyle::SP_FileDialogDetailedView},
    {"password", "password programma", Qt::Key_F3, QStyle::SP_DialogYesButton},
    {"taratura del modello", "taratura modello matematico", Qt::Key_F4, QStyle::SP_FileDialogContentsView},
    {"stampante predefinita", "stampante predefinita referto", Qt::Key_F5, QStyle::SP_ComputerIcon},
    {"livelli INR target patologie", "patologie e target inr", Qt::Key_F6, QStyle::SP_FileDialogListView},
    {"salva modifiche ed esci", "Salva ed esci", Qt::Key_F12, QStyle::SP_DialogSaveButton},
    {"margini  stampa e font, logo", "margini di stampa", Qt::Key_F7, QStyle::SP_FileIcon},
    {"editor HTML per tabella referto", "editor HTML", Qt::Key_F8, QStyle::SP_DesktopIcon},
    {"voci menù personalizzate", "menu personalizzato", Qt::Key_F9, QStyle::SP_FileDialogNewFolder},
    {"utenti e nomi dei medici", "utenti", 0, QStyle::SP_DirHomeIcon},
};

} // namespace

ConfmenuWindow::ConfmenuWindow(RemoteArchiveChoice &choice, const Entries &entries, int serviceOption,
                               Prompter &prompter, const Clock &clock, QWidget *parent)
    : QDialog(parent), m_choice(choice), m_entries(entries), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("confmenu"));
    setWindowTitle(QStringLiteral(" Velk 8.5U   General  Settings"));
    auto *outer = new QHBoxLayout(this);
    buildMenus();

    // Left: one icon per configuration window; only the icons react to clicks.
    auto *icons = new QGridLayout;
    outer->addLayout(icons, 2);
    for (int i = 0; i < 11; ++i) {
        auto *icon = new QToolButton(this);
        icon->setObjectName(QStringLiteral("Image1_%1").arg(i));
        icon->setIcon(style()->standardIcon(kEntries[i].icon));
        icon->setIconSize(QSize(32, 32));
        icon->setAutoRaise(true);
        icon->setEnabled(i == 6 || bool(m_entries[size_t(i)]));
        auto *label = new QLabel(QString::fromUtf8(kEntries[i].label), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setEnabled(icon->isEnabled());
        icons->addWidget(icon, i, 0);
        icons->addWidget(label, i, 1);
        connect(icon, &QToolButton::clicked, this, [this, i] { openEntry(i); });
    }
    icons->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 3);
    auto *panel = new QGroupBox(QStringLiteral("PANNELLO DI CONTROLLO"), this);
    auto *pg = new QGridLayout(panel);
    pg->addWidget(new QLabel(QStringLiteral("data sistema"), panel), 0, 0);
    m_date = new QLabel(panel);
    m_date->setObjectName(QStringLiteral("Label_data"));
    pg->addWidget(m_date, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("ora sistema"), panel), 1, 0);
    m_time = new QLabel(panel);
    m_time->setObjectName(QStringLiteral("Label_ora"));
    pg->addWidget(m_time, 1, 1);
    right->addWidget(panel);

    auto *remote = new QGroupBox(QStringLiteral("accesso remoto"), this);
    remote->setObjectName(QStringLiteral("Frame1"));
    auto *rl = new QVBoxLayout(remote);
    m_mode[0] = new QRadioButton(QStringLiteral("database locale"), remote);
    m_mode[0]->setObjectName(QStringLiteral("Option1_0"));
    m_mode[1] = new QRadioButton(QStringLiteral("database remoto"), remote);
    m_mode[1]->setObjectName(QStringLiteral("Option1_1"));
    rl->addWidget(m_mode[0]);
    rl->addWidget(m_mode[1]);
    m_path = new QLabel(remote);
    m_path->setObjectName(QStringLiteral("Label5"));
    m_path->setToolTip(QStringLiteral("percorso del database sulla rete"));
    m_path->setFrameShape(QFrame::StyledPanel);
    m_path->setWordWrap(true);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rl->addWidget(m_path);
    auto *locate = new QHBoxLayout;
    auto *file = new QPushButton(QStringLiteral("localizza db remoto"), remote);
    file->setObjectName(QStringLiteral("Command1"));
    auto *address = new QPushButton(QStringLiteral("indirizzo PostgreSQL"), remote);
    address->setObjectName(QStringLiteral("Command2"));
    address->setToolTip(
        QStringLiteral("archivio condiviso su un server PostgreSQL: postgresql://utente@server:5432/velk "
                       "(la password va nel file ~/.pgpass)"));
    for (QPushButton *b : {file, address}) {
        b->setAutoDefault(false);
        locate->addWidget(b);
    }
    rl->addLayout(locate);
    m_autoLocal = new QCheckBox(QStringLiteral("avvio auto in locale se non disponibile remoto"), remote);
    m_autoLocal->setObjectName(QStringLiteral("Check1"));
    rl->addWidget(m_autoLocal);
    right->addWidget(remote);
    connect(file, &QPushButton::clicked, this, &ConfmenuWindow::locateFile);
    connect(address, &QPushButton::clicked, this, &ConfmenuWindow::typeAddress);
    connect(m_mode[1], &QRadioButton::toggled, this, &ConfmenuWindow::onRemoteToggled);
    connect(m_autoLocal, &QCheckBox::toggled, this, [this](bool on) { m_choice.setAutoLocal(on); });

    auto *service = new QGroupBox(QStringLiteral("database impostazioni"), this);
    service->setObjectName(QStringLiteral("Frame2"));
    auto *sl = new QHBoxLayout(service);
    const char *serviceModes[] = {"locale", "remoto", "condiviso"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(serviceModes[i]), service);
        o->setObjectName(QStringLiteral("Option2_%1").arg(i));
        o->setChecked(i == qBound(0, serviceOption, 2));
        sl->addWidget(o);
    }
    service->setEnabled(false);
    right->addWidget(service);
    right->addStretch(1);

    showChoice();
    tick();
    auto *timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &ConfmenuWindow::tick);
    timer->start();
    m_opening = false;
    resize(820, 520);
}

void ConfmenuWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *select = bar->addMenu(QStringLiteral("&Seleziona"));
    for (int i = 0; i < 11; ++i) {
        QAction *a = addWindowAction(this, select, QStringLiteral("seleziona_%1").arg(i),
                                     QString::fromUtf8(kEntries[i].menu),
                                     kEntries[i].key ? QKeySequence(kEntries[i].key) : QKeySequence());
        a->setEnabled(i == 6 || bool(m_entries[size_t(i)]));
        connect(a, &QAction::triggered, this, [this, i] { openEntry(i); });
    }
    select->addSeparator();
    connect(addWindowAction(this, select, QStringLiteral("chiudi_modulo"), QStringLiteral("chiudi modulo"),
                            QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);
}

void ConfmenuWindow::openEntry(int index)
{
    if (index == 6) {
        saveAndClose();
        return;
    }
    if (index >= 0 && index < int(m_entries.size()) && m_entries[size_t(index)])
        m_entries[size_t(index)]();
}

void ConfmenuWindow::showChoice()
{
    {
        const QSignalBlocker block(m_mode[1]);
        m_mode[m_choice.remote() ? 1 : 0]->setChecked(true);
    }
    m_path->setText(m_choice.path());
    const QSignalBlocker block(m_autoLocal);
    m_autoLocal->setChecked(m_choice.autoLocal());
    m_autoLocal->setEnabled(m_choice.remote());
}

void ConfmenuWindow::onRemoteToggled(bool remote)
{
    if (m_opening)
        return;
    if (remote) {
        if (!m_choice.chooseRemote()) {
            // The doctor stopped: the archive stays the local one.
            const QSignalBlocker block(m_mode[1]);
            m_mode[0]->setChecked(true);
        }
    } else {
        m_choice.chooseLocal();
    }
    m_autoLocal->setEnabled(m_choice.remote());
}

void ConfmenuWindow::locateFile()
{
    m_choice.fileChosen(m_prompter.chooseFile(QStringLiteral("Localizzazione database su risorse di rete"),
                                              QStringLiteral("archivio Velk (*.db)"), false,
                                              m_choice.path()));
    m_path->setText(m_choice.path());
}

void ConfmenuWindow::typeAddress()
{
    const QString current =
        m_choice.path().startsWith(QLatin1String("postgresql://")) ? m_choice.path() : QString();
    const std::optional<QString> address =
        m_prompter.input(QStringLiteral("Indirizzo dell'archivio PostgreSQL, senza password\n"
                                        "(es. postgresql://medico@server:5432/velk):"),
                         QStringLiteral("Archivio remoto"), current);
    if (address && m_choice.addressTyped(*address))
        m_path->setText(m_choice.path());
}

void ConfmenuWindow::saveAndClose()
{
    QString error;
    if (!m_choice.save(&error)) {
        m_prompter.inform(QStringLiteral("Le impostazioni non sono state salvate:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return;
    }
    accept();
}

void ConfmenuWindow::tick()
{
    // The program's day (fixed by --today when asked) and the time of the system.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    m_date->setText(italian.toString(m_clock.today(), QLocale::LongFormat));
    m_time->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void ConfmenuWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
