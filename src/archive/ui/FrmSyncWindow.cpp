#include "FrmSyncWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "ArchiveSync.h"
#include "BackgroundTask.h"
#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "Paths.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "TaskStrip.h"
#include "WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

FrmSyncWindow::FrmSyncWindow(const QString &localArchive, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_local(localArchive), m_prompter(prompter)
{
    m_task = new BackgroundTask(this);
    setObjectName(QStringLiteral("frm_sync"));
    setWindowTitle(QStringLiteral("Velk 8.5 Sincronizzazione"));
    auto *outer = new QVBoxLayout(this);
    buildMenus();

    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(64, 64));
    top->addWidget(picture, 0, Qt::AlignTop);

    auto *labels = new QVBoxLayout;
    auto *local = new QLabel(QStringLiteral("db in uso: ") + m_local, this);
    local->setObjectName(QStringLiteral("SkinLabel3"));
    local->setToolTip(QStringLiteral("Questo è il database che il programma ha caricato: l'archivio locale"));
    m_partnerLabel = new QLabel(this);
    m_partnerLabel->setObjectName(QStringLiteral("SkinLabel1"));
    m_partnerLabel->setToolTip(QStringLiteral("database da sincronizzare"));
    for (QLabel *l : {local, m_partnerLabel}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels->addWidget(l);
    }
    auto *resultRow = new QHBoxLayout;
    m_success = new QLabel(this);
    m_success->setObjectName(QStringLiteral("Picture2"));
    m_success->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    m_success->setToolTip(QStringLiteral("procedura eseguita con successo"));
    m_success->hide();
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("SkinLabel2"));
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);
    resultRow->addWidget(m_success);
    resultRow->addWidget(m_result, 1);
    labels->addLayout(resultRow);
    labels->addStretch(1);
    top->addLayout(labels, 1);
    outer->addLayout(top);

    // What the last run did, and each patient row it replaced with other clinical values:
    // the doctor may want to check them, or paste the list into a note.
    m_outcome = new QPlainTextEdit(this);
    m_outcome->setObjectName(QStringLiteral("elenco_esito"));
    m_outcome->setReadOnly(true);
    m_outcome->setToolTip(QStringLiteral("esito della sincronizzazione e schede dei pazienti sostituite"));
    m_outcome->setPlaceholderText(QStringLiteral("qui compare l'esito della sincronizzazione"));
    m_outcome->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    outer->addWidget(m_outcome, 1);

    auto *buttons = new QHBoxLayout;
    const char *captions[] = {"seleziona file", "aggiorna", "E S C I"};
    const char *tips[] = {"cerca il database con il quale sincronizzarsi", "procedi alla sincronizzazione",
                          "Chiudi questo form e torna al modulo principale"};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        m_buttons[i]->setToolTip(QString::fromUtf8(tips[i]));
        m_buttons[i]->setAutoDefault(false);
        buttons->addWidget(m_buttons[i]);
    }
    m_copy = new QPushButton(QStringLiteral("copia elenco"), this);
    m_copy->setObjectName(QStringLiteral("copia_elenco"));
    m_copy->setToolTip(QStringLiteral("copia negli appunti l'esito e l'elenco delle schede sostituite"));
    m_copy->setAutoDefault(false);
    m_copy->setEnabled(false);
    buttons->insertWidget(2, m_copy);
    connect(m_copy, &QPushButton::clicked, this, &FrmSyncWindow::copyOutcome);
    auto *strip = new TaskStrip(*m_task, this);
    strip->setStoppedText(ArchiveSync::stoppedMessage());
    outer->addWidget(strip);
    outer->addLayout(buttons);
    connect(m_buttons[0], &QPushButton::clicked, this, &FrmSyncWindow::seleziona);
    connect(m_buttons[1], &QPushButton::clicked, this, &FrmSyncWindow::aggiorna);
    connect(m_buttons[2], &QPushButton::clicked, this, &FrmSyncWindow::reject);

    setRunEnabled(false);
    resize(640, 420);
}

void FrmSyncWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnu_file"));
    m_chooseAction = addWindowAction(this, file, QStringLiteral("mnu_remoto"),
                                     QStringLiteral("archivio remoto"), Qt::Key_F2);
    connect(m_chooseAction, &QAction::triggered, this, &FrmSyncWindow::seleziona);
    m_runAction = addWindowAction(this, file, QStringLiteral("mnu_avvio"), QStringLiteral("avvio processo"), Qt::Key_F5);
    connect(m_runAction, &QAction::triggered, this, &FrmSyncWindow::aggiorna);
    connect(addWindowAction(this, file, QStringLiteral("mnu_exit"), QStringLiteral("Chiudi"), Qt::Key_F12),
            &QAction::triggered, this, &FrmSyncWindow::reject);
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnu_help"));
    connect(addWindowAction(this, help, QStringLiteral("mnu_uso"), QStringLiteral("uso del modulo"), Qt::Key_F1),
            &QAction::triggered, this, [this] {
                const QString page = QString::fromLatin1(HelpDocuments::Synchronisation);
                if (m_openHelp)
                    m_openHelp(page);
                else
                    openHelpDocument(this, page);
            });
}

void FrmSyncWindow::setRunEnabled(bool on)
{
    m_buttons[1]->setEnabled(on);
    m_runAction->setEnabled(on);
}

bool FrmSyncWindow::busy() const
{
    return m_task->isRunning();
}

void FrmSyncWindow::seleziona()
{
    if (busy())
        return;
    const std::optional<QString> chosen = m_prompter.chooseFile(
        QStringLiteral("seleziona file"), QStringLiteral("archivio Velk (*.db);;tutti i file (*)"), false,
        QStringLiteral("arc2003.db"));
    if (!chosen || chosen->isEmpty()) {
        m_prompter.inform(QStringLiteral("annullato"));
        return;
    }
    if (ArchiveSync::sameFile(m_local, *chosen)) {
        m_prompter.inform(ArchiveSync::sameFileMessage());
        return;
    }
    // A file that cannot be merged is refused now, with its reason, rather than at F5.
    if (const std::optional<QString> refused = ArchiveSync::refusal(m_local, *chosen)) {
        m_prompter.inform(*refused, QStringLiteral("sincronizza"), PromptIcon::Warning);
        return;
    }
    m_partner = *chosen;
    m_partnerLabel->setText(QStringLiteral("db remoto: ") + m_partner);
    m_partnerLabel->setToolTip(QStringLiteral("database da sincronizzare"));
    m_success->hide();
    m_result->clear();
    m_result->setToolTip({});
    showOutcome({});
    setRunEnabled(true);
    m_buttons[1]->setFocus();
}

void FrmSyncWindow::aggiorna()
{
    if (m_partner.isEmpty() || busy())
        return;
    // Both files are opened by the merge itself, on its own thread.
    const QString local = m_local;
    const QString partner = m_partner;
    m_success->hide();
    m_result->clear();
    showOutcome({});
    setRunEnabled(false);
    m_buttons[0]->setEnabled(false);
    m_chooseAction->setEnabled(false);
    m_task->start([this, local, partner](TaskControl &control) -> BackgroundTask::Outcome {
        QString error;
        const std::optional<ArchiveSync::Counts> counts =
            ArchiveSync::run(local, partner, &error, false, &control);
        const bool stopped = !counts && control.stopRequested();
        return [this, counts, error, stopped] { merged(counts, error, stopped); };
    });
}

void FrmSyncWindow::merged(const std::optional<ArchiveSync::Counts> &counts, const QString &error,
                           bool stopped)
{
    setRunEnabled(true);
    m_buttons[0]->setEnabled(true);
    m_chooseAction->setEnabled(true);
    if (stopped) {
        if (m_log)
            m_log->write(QStringLiteral(">[frm_sync:aggiorna] ") + ArchiveSync::stoppedMessage());
        showOutcome(ArchiveSync::stoppedMessage());
        return;
    }
    if (!counts) {
        const QString text = QStringLiteral("sincronizzazione non eseguita: i due archivi sono rimasti com'erano\n") +
                             error;
        FailureReport::show(m_prompter, m_log, QStringLiteral("frm_sync:aggiorna"),
                            {text, QStringLiteral("sincronizza"), PromptButtons::Ok, PromptIcon::Critical});
        showOutcome(text);
        return;
    }
    const QString summary = ArchiveSync::summary(*counts);
    const QStringList replaced = ArchiveSync::replacedLines(*counts, m_separator);
    if (m_log) {
        m_log->write(QStringLiteral(">[frm_sync:aggiorna] ") + m_partner + QStringLiteral(": ") +
                     QString(summary).replace(QLatin1Char('\n'), QStringLiteral("; ")));
        for (const QString &line : replaced)
            m_log->write(QStringLiteral(">[frm_sync:aggiorna] scheda sostituita: ") + line);
    }
    m_localChanged = m_localChanged || counts->localChanged();
    showOutcome(ArchiveSync::outcomeText(*counts, m_separator));
    m_success->show();
    m_result->setText(QStringLiteral("Procedura completata con successo"));
    m_result->setToolTip(summary);
    m_partnerLabel->setToolTip(QStringLiteral("Questo database è stato sincronizzato"));
    m_buttons[2]->setFocus();
}

void FrmSyncWindow::showOutcome(const QString &text)
{
    m_outcome->setPlainText(text);
    m_copy->setEnabled(!text.isEmpty());
}

QString FrmSyncWindow::outcomeText() const
{
    return m_outcome->toPlainText();
}

void FrmSyncWindow::copyOutcome()
{
    if (outcomeText().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(outcomeText());
    m_prompter.inform(QStringLiteral("l'esito della sincronizzazione è disponibile negli appunti"));
}

void FrmSyncWindow::done(int result)
{
    if (busy()) {
        // The merge is one transaction: stopped now, it leaves both files as they were.
        m_task->abandon();
        if (m_log)
            m_log->write(QStringLiteral(">[frm_sync:aggiorna] ") + ArchiveSync::stoppedMessage());
    }
    if (m_settings)
        saveWindowPlacement(*this, *m_settings, QStringLiteral("frm_sync"));
    QDialog::done(result);
}
