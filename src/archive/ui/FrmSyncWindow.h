#pragma once

#include "ArchiveSync.h"

#include <QDialog>
#include <functional>

class BackgroundTask;
class DiagnosticLog;
class Prompter;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Settings;

/// The window `frm_sync`: the local archive merged with another archive file chosen by
/// the doctor ("sincronizza"). The merge itself is ArchiveSync's.
class FrmSyncWindow : public QDialog {
    Q_OBJECT
public:
    FrmSyncWindow(const QString &localArchive, Prompter &prompter, QWidget *parent = nullptr);

    /// Where the window stores its placement when it closes.
    void setSettings(Settings *settings) { m_settings = settings; }
    void setLog(DiagnosticLog *log) { m_log = log; }
    /// The decimal separator of the numbers listed (the doctor's own).
    void setSeparator(QChar separator) { m_separator = separator; }
    /// Opens a page of the help folder (default: the desktop's viewer).
    void setHelpOpener(std::function<void(const QString &page)> opener) { m_openHelp = std::move(opener); }

    /// "seleziona file" (F2): the partner file, refused when it is the local archive
    /// itself or cannot be merged.
    void seleziona();
    /// "aggiorna" (F5): the merge of the two files, off the window's thread; the window
    /// shows how it goes and can stop it (nothing is then changed in either file).
    void aggiorna();
    /// True while a merge runs.
    bool busy() const;
    /// True once a merge has changed something in the local archive.
    bool localChanged() const { return m_localChanged; }
    QString partner() const { return m_partner; }
    /// The outcome of the last run as the window lists it: the counts, then every patient
    /// row replaced with other clinical values.
    QString outcomeText() const;
    /// "copia elenco": the outcome onto the clipboard.
    void copyOutcome();

    /// Closing the window while a merge runs stops it: both files stay as they were.
    void done(int result) override;

private:
    void buildMenus();
    void setRunEnabled(bool on);
    void merged(const std::optional<ArchiveSync::Counts> &counts, const QString &error, bool stopped);
    void showOutcome(const QString &text);

    QString m_local;
    QString m_partner;
    Prompter &m_prompter;
    Settings *m_settings = nullptr;
    DiagnosticLog *m_log = nullptr;
    std::function<void(const QString &)> m_openHelp;
    bool m_localChanged = false;
    QChar m_separator = QLatin1Char(',');

    QLabel *m_partnerLabel = nullptr; // SkinLabel1
    QLabel *m_result = nullptr;       // SkinLabel2
    QLabel *m_success = nullptr;      // Picture2
    QPlainTextEdit *m_outcome = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_buttons[3] = {};   // Command1(0..2)
    QAction *m_runAction = nullptr;   // mnu_avvio
    QAction *m_chooseAction = nullptr; // mnu_remoto
    BackgroundTask *m_task = nullptr;
};
