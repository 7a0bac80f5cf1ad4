/*
 * Shows the reports issued on one day in a list and exports that list as text. The constructor
 * builds the widgets and connects them so that a change of day, of order or of the INR option
 * calls rebuild, which clears the list and restarts the background reading with the current
 * choices. The reading's callback fills the list, or reports the failure. exportList takes the
 * list exactly as shown, so it returns at once while a reading runs, and then puts the text on the
 * clipboard and in a file named after the day. The task is abandoned both when the dialog closes
 * and when it is destroyed.
 */
#include "FrmAccessiWindow.h"

#include "ArchiveReading.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "Database.h"
#include "FilePermissions.h"
#include "IssuedReports.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RegisterWindowParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QUrl>

FrmAccessiWindow::FrmAccessiWindow(Database &archive, Prompter &prompter, const Clock &clock,
                                   const QString &doctor, QChar separator, const QString &exportFolder,
                                   QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock), m_doctor(doctor),
      m_separator(separator), m_exportFolder(exportFolder), m_day(clock.today())
{
    // The default opener hands the file to the desktop; setFileOpener can replace it.
    m_open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The task is a child of the dialog, so Qt deletes it with the window; the destructor abandons
    // it before that happens.
    m_task = new BackgroundTask(this);

    QVBoxLayout *outer = frameRegisterWindow(*this, "frm_accessi", QStringLiteral("Registro Accessi"));
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    auto *dayButton = new QPushButton(QStringLiteral("DATA..."), this);
    dayButton->setObjectName(QStringLiteral("Command1"));
    m_dayLabel = new QLabel(this);
    m_dayLabel->setObjectName(QStringLiteral("Label1"));
    top->addWidget(dayButton);
    top->addWidget(m_dayLabel, 1);
    // rebuild reads only the second button, passing its state as byId, so a checked first button
    // means insertion order.
    m_order[0] = new QRadioButton(QStringLiteral("ordine immissione"), this);
    m_order[1] = new QRadioButton(QStringLiteral("ordine alfabetico"), this);
    for (int i = 0; i < 2; ++i) {
        m_order[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        top->addWidget(m_order[i]);
    }
    // Checked before any toggled connection exists, so this does not start a reading; the explicit
    // rebuild below does.
    m_order[0]->setChecked(true);
    m_inr = new QCheckBox(QStringLiteral("includi valore INR"), this);
    m_inr->setObjectName(QStringLiteral("Check1"));
    top->addWidget(m_inr);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lines of one font and height: a busy day's thousand lines are laid out at once.
    m_list->setUniformItemSizes(true);
    outer->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    auto *exportButton = new QPushButton(QStringLiteral("NOTEPAD"), this);
    exportButton->setObjectName(QStringLiteral("Command2"));
    exportButton->setToolTip(QStringLiteral("apre l'elenco nell'editor di testo e lo copia negli appunti"));
    auto *exit = new QPushButton(QStringLiteral("ESCI"), this);
    exit->setObjectName(QStringLiteral("Command3"));
    bottom->addWidget(exportButton);
    bottom->addStretch(1);
    bottom->addWidget(exit);
    for (QPushButton *b : {dayButton, exportButton, exit})
        b->setAutoDefault(false);

    connect(dayButton, &QPushButton::clicked, this, &FrmAccessiWindow::chooseDay);
    connect(exportButton, &QPushButton::clicked, this, &FrmAccessiWindow::exportList);
    connect(exit, &QPushButton::clicked, this, &FrmAccessiWindow::reject);
    // Connected once the options are set: opening builds the list once.
    for (QRadioButton *b : m_order)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Switching order makes one button emit false and the other true; acting only on true
            // rebuilds once per change.
            if (on)
                rebuild();
        });
    connect(m_inr, &QCheckBox::toggled, this, &FrmAccessiWindow::rebuild);
    // The export waits for the list it exports.
    addTaskStrip(outer, *m_task, {exportButton});
    // The first reading: today's date, insertion order, no INR.
    rebuild();
    resize(640, 480);
}

FrmAccessiWindow::~FrmAccessiWindow()
{
    m_task->abandon();
}

bool FrmAccessiWindow::busy() const
{
    return m_task->isRunning();
}

void FrmAccessiWindow::rebuild()
{
    // The label changes before the reading, so it names the day asked for even if the reading
    // fails.
    m_dayLabel->setText(m_day.toString(QStringLiteral("dd/MM/yyyy")));
    // Emptied at once, so lines of an earlier day or order never sit under the new label while the
    // new reading runs.
    m_list->clear();
    // The reading runs off the window's thread, so the day and options are copied now instead of
    // being read from widgets later.
    const QDate day = m_day;
    const bool byId = m_order[1]->isChecked();
    const bool withInr = m_inr->isChecked();
    // A choice made while the list is read replaces that reading.
    m_task->restart(archiveReading<QList<IssuedReport>>(
        m_archive.location(),
        [day, byId](Database &archive, TaskControl &control, QString *error) {
            control.phase(QStringLiteral("lettura dei rilievi del giorno"));
            return IssuedReports::forDay(archive, day, byId, error);
        },
        [this, withInr](std::shared_ptr<QList<IssuedReport>> reports, const QString &error, bool stopped) {
            // A reading replaced by a newer one or abandoned ends here without touching the list.
            if (stopped)
                return;
            // A null result means the archive could not be read: the list stays empty and the
            // error is shown.
            if (!reports) {
                m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error,
                                  QStringLiteral("Registro Accessi"), PromptIcon::Critical);
                return;
            }
            // withInr was captured when the reading started, so the lines match the options of
            // that reading.
            m_list->addItems(IssuedReports::lines(*reports, withInr, m_separator));
        }));
}

void FrmAccessiWindow::chooseDay()
{
    const QDate today = m_clock.today();
    const std::optional<QDate> picked = m_prompter.chooseDate(today, QStringLiteral("data"));
    if (!picked)
        return;
    // A future day is refused and the day falls back to today, not to the day shown before.
    if (*picked > today) {
        m_prompter.inform(QStringLiteral("la data non può essere successiva a quella odierna..."),
                          QStringLiteral("Registro Accessi"), PromptIcon::Warning);
        m_day = today;
    } else {
        m_day = *picked;
    }
    // Rebuilds in both branches, so the fallback to today is shown too.
    rebuild();
}

void FrmAccessiWindow::exportList()
{
    // While a reading runs the list is empty or stale, so the export is silently skipped.
    if (busy())
        return;
    QStringList lines;
    // The lines are the list's own text, so the chosen order and INR option carry into the export.
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    // Kept for lastExportText.
    m_lastText = IssuedReports::exportText(lines, m_day, m_doctor);
    // Set before the file is written, so the clipboard holds the text even when the file fails, as
    // the warning says.
    QGuiApplication::clipboard()->setText(m_lastText);
    // A file of its own for the desktop's text editor; the clipboard holds it too.
    const QString folder = m_exportFolder + QStringLiteral("/esportazioni");
    // One file per day, named by the day in yyyyMMdd form: exporting the same day again replaces
    // the earlier file.
    const QString path =
        folder + QStringLiteral("/referti_%1.txt").arg(m_day.toString(QStringLiteral("yyyyMMdd")));
    QSaveFile file(path);
    // The chain stops at the first failing step; QSaveFile writes to a temporary file and takes
    // the final name only at commit, so a failure leaves no partial file under that name.
    if (!FilePermissions::makePrivateFolder(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(m_lastText.toUtf8()) < 0 || !file.commit()) {
        m_prompter.inform(QStringLiteral("Impossibile scrivere il file ") + path +
                              QStringLiteral(": l'elenco è comunque negli appunti."),
                          QStringLiteral("Registro Accessi"), PromptIcon::Warning);
        return;
    }
    // Only a committed file is restricted and opened.
    FilePermissions::makePrivate(path);
    m_open(path);
}

void FrmAccessiWindow::done(int result)
{
    // Abandoned before the window goes, so a reading that finishes later does not fill a closed
    // list.
    m_task->abandon();
    // Without setSettings the placement is simply not saved.
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
