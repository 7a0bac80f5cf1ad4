#pragma once

#include <QDialog>

class Prompter;
class QComboBox;
class QRadioButton;
class ServiceDb;
class Settings;

/// The printer window `stampante`: the printer the reports go to, remembered for the
/// practice (configuration record 2), and whether the page view asks for the printer
/// each time (record 44).
class PrinterWindow : public QDialog {
    Q_OBJECT
public:
    /// `current` is the printer in use in the main window.
    PrinterWindow(ServiceDb &service, Prompter &prompter, const QString &current, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }

    /// The printer in use after the window: the one chosen in the list, or the
    /// remembered one again after Cancel.
    QString current() const { return m_current; }
    /// The printer remembered for the practice (empty when none was chosen).
    QString remembered() const { return m_remembered; }
    /// Record 44 as the window leaves it.
    bool showDialog() const { return m_showDialog; }

    void ok();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    ServiceDb &m_service;
    Prompter &m_prompter;
    Settings *m_settings = nullptr;
    QString m_current;
    QString m_remembered;
    bool m_showDialog = true;
    QComboBox *m_list = nullptr;
    QRadioButton *m_options[2] = {};
};
