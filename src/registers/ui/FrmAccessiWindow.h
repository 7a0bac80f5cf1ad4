#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class BackgroundTask;
class Clock;
class Database;
class Prompter;
class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class Settings;

/// The window `frm_accessi`: the reports issued on a day (the readings stored that day),
/// and their list as text for printing or filing.
class FrmAccessiWindow : public QDialog {
    Q_OBJECT
public:
    /// `exportFolder` receives the exported text files.
    FrmAccessiWindow(Database &archive, Prompter &prompter, const Clock &clock, const QString &doctor,
                     QChar separator, const QString &exportFolder, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Opens a file with the desktop's program for it (tests record instead).
    void setFileOpener(std::function<void(const QString &)> opener) { m_open = std::move(opener); }

    /// "DATA...": the day from the date picker; a day after today is refused.
    void chooseDay();
    /// "NOTEPAD": the list as text, on the clipboard and opened in the desktop's text editor.
    void exportList();
    QDate day() const { return m_day; }
    /// True while the list is being read (off the window's thread).
    bool busy() const;
    /// The text of the latest export.
    QString lastExportText() const { return m_lastText; }

    ~FrmAccessiWindow() override;

protected:
    void done(int result) override;

private:
    void rebuild();

    Database &m_archive;
    Prompter &m_prompter;
    const Clock &m_clock;
    QString m_doctor;
    QChar m_separator;
    QString m_exportFolder;
    Settings *m_settings = nullptr;
    std::function<void(const QString &)> m_open;
    QDate m_day;
    QString m_lastText;

    QListWidget *m_list = nullptr;
    QLabel *m_dayLabel = nullptr;
    QRadioButton *m_order[2] = {};
    QCheckBox *m_inr = nullptr;
    BackgroundTask *m_task = nullptr;
};
