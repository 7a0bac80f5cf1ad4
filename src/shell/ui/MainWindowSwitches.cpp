/*
 * Handles the main window's input font, its program switches, the regional-settings prompt and the
 * size reset. Each switch updates the session value first, then the stored setting and the menu
 * check. The diagnostic and password switches refuse to change while the session is loading and
 * only put the check back. These switches are stored under the start section, the Millewin
 * switches under millewindb, and the sound switch and input font through the service database.
 */
#include "MainWindow.h"

#include "CuePlayer.h"
#include "NumericLineEdit.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"

#include <QAction>
#include <QLineEdit>

// The main window's program switches, its input font and its size.

namespace {

// Settings section for the diagnostic and password switches.
const QString kStart = QStringLiteral("start");

} // namespace

void MainWindow::applyInputFont(const QFont &font)
{
    for (NumericLineEdit *box : m_ui.inputs)
        box->setFont(font);
    m_ui.search->setFont(font);
    // The name box gets the same font at 10 points.
    QFont small = font;
    small.setPointSize(10);
    m_ui.name->setFont(small);
}

void MainWindow::chooseInputFont()
{
    // The dialog starts from the first input box's font, and a cancel changes nothing. The chosen
    // font is applied either way but stored only while the service database is open.
    const std::optional<QFont> font = m_chooseFont(m_ui.inputs[0]->font());
    if (!font)
        return;
    applyInputFont(*font);
    if (m_session.service())
        m_session.config.storeInputFont(*m_session.service(), font->family(), font->pointSize(), font->bold(),
                                        font->italic());
}

// ---------------------------------------------------------------------------------------
// Program switches

void MainWindow::toggleSounds()
{
    Session &s = m_session;
    // Turning sounds off plays cue 1 while the cues are still enabled. Turning them on plays cue 2
    // after enabling, so each change is audible.
    if (s.config.sounds) {
        m_cues.play(1);
        s.config.sounds = false;
    } else {
        s.config.sounds = true;
    }
    m_cues.setEnabled(s.config.sounds);
    if (s.config.sounds)
        m_cues.play(2);
    m_ui.action(QStringLiteral("suoni"))->setChecked(s.config.sounds);
    if (s.service())
        s.service()->setSwitch(3, s.config.sounds);
}

void MainWindow::toggleDiagnostic()
{
    QAction *a = m_ui.action(QStringLiteral("diagnostico"));
    // While loading, the click is undone by putting the check back to the session value.
    if (m_session.loading) {
        a->setChecked(m_session.diagnosticMode);
        return;
    }
    m_session.diagnosticMode = !m_session.diagnosticMode;
    // Stored as "-1" for on and "0" for off.
    m_session.settings().setValue(kStart, QStringLiteral("diagnostico"),
                                  m_session.diagnosticMode ? QStringLiteral("-1") : QStringLiteral("0"));
    a->setChecked(m_session.diagnosticMode);
}

void MainWindow::togglePasswordSkip()
{
    QAction *a = m_ui.action(QStringLiteral("nopass"));
    if (m_session.loading) {
        a->setChecked(m_session.passwordSkip);
        return;
    }
    m_session.passwordSkip = !m_session.passwordSkip;
    m_session.settings().setValue(kStart, QStringLiteral("nopass"),
                                  m_session.passwordSkip ? QStringLiteral("-1") : QStringLiteral("0"));
    a->setChecked(m_session.passwordSkip);
}

void MainWindow::toggleMillewinSwitch(const QString &key, bool on)
{
    // The Millewin switches are written as "1" and "0".
    m_session.settings().setValue(QStringLiteral("millewindb"), key,
                                  on ? QStringLiteral("1") : QStringLiteral("0"));
    // Any key other than Accertamenti and Diario sets millewinSummary.
    if (key == QLatin1String("Accertamenti"))
        m_session.millewinExams = on;
    else if (key == QLatin1String("Diario"))
        m_session.millewinDiary = on;
    else
        m_session.millewinSummary = on;
}

void MainWindow::regionalSettings()
{
    const QString text =
        m_session.decimalPointMode
            ? QStringLiteral(
                  "Attualmente il sistema è impostato per lingua inglese, con uso di punto decimale.\n"
                  "Si desidera cambiare?\n"
                  "Sarà necessario riavviare il programma per rendere effettiva l'eventuale modifica")
            : QStringLiteral(
                  "Attualmente il sistema è impostato per lingua italiana, con uso di virgola decimale.\n"
                  "Si desidera cambiare tale impostazione ?\n"
                  "Sarà necessario riavviare il programma dopo eventuale modifica");
    // Only Yes leads to the desktop notice; No and Cancel do nothing. The separator is never
    // changed here.
    if (m_prompter.ask({text, QStringLiteral("Impostazioni regionali del sistema"),
                        PromptButtons::YesNoCancel, PromptIcon::Question}) == PromptAnswer::Yes)
        desktopSettingNotice();
}

void MainWindow::desktopSettingNotice()
{
    // Linux has no system dialogs of this kind to open from a program.
    m_prompter.inform(
        QStringLiteral("Questa impostazione appartiene al sistema: si modifica dalle impostazioni "
                       "del desktop (lingua e formati, rete, informazioni sul sistema)."),
        QStringLiteral("Velk"), PromptIcon::Information);
}

void MainWindow::restoreSize()
{
    // showNormal runs first so that the new geometry applies to the normal state.
    showNormal();
    setGeometry(0, 0, 800, 600);
    move(0, 0);
}
