#pragma once

#include <QDialog>

class Prompter;
class QLabel;
class ServiceDb;
class Settings;

/// The window `logo`: the picture at the head of the report page (configuration record
/// 1). "LOAD" chooses a picture, "OK" uses it, "NO LOGO" goes without.
class LogoWindow : public QDialog {
    Q_OBJECT
public:
    /// `logoFolder` is the program's "logo" folder, where bare names of older records
    /// are found; `startFolder` is where the file dialog opens.
    LogoWindow(ServiceDb &service, Prompter &prompter, const QString &logoFolder, const QString &startFolder,
               QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }

    /// Whether a logo is used after the window, and its picture (full path).
    bool logoOn() const { return m_on; }
    QString logoFile() const { return m_file; }

    void load();
    void ok();
    void noLogo();

protected:
    void done(int result) override;

private:
    void showLogo();

    ServiceDb &m_service;
    Prompter &m_prompter;
    QString m_startFolder;
    Settings *m_settings = nullptr;
    bool m_on = false;
    QString m_file;
    QString m_chosen; ///< the picture shown, not yet confirmed
    QLabel *m_picture = nullptr;
    QLabel *m_label = nullptr;
};
