#pragma once

#include "GeneralConfig.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class CuePlayer;
class Prompter;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class ServiceDb;
class Settings;

/// The window `config`: the report messages with their switches, the intervals between
/// controls, the confirmation switches, the days after the control date and the
/// display switches of the practice.
class ConfigWindow : public QDialog {
    Q_OBJECT
public:
    /// `values` are those in memory; `startupMessages` the texts read at start-up, which
    /// "default" and "ripristina precedente" put back.
    ConfigWindow(const GeneralConfigValues &values, const std::array<QString, 7> &startupMessages,
                 ServiceDb &service, Prompter &prompter, CuePlayer &cues, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Told at once when a message's switch (index 7: the summary line) is ticked or
    /// unticked: the reports of this run follow it even before saving.
    void setMessageToggled(std::function<void(int index, bool on)> toggled)
    {
        m_toggled = std::move(toggled);
    }

    /// The values stored by "salva", nothing when the window closed without saving.
    std::optional<GeneralConfigValues> saved() const { return m_saved; }

    /// "salva" and "salva e chiudi": stores everything and closes (stays open, after
    /// saying why, when the database refused).
    void save();
    /// "default" and "ripristina precedente": the messages read at start-up.
    void restoreMessages();
    /// The values the controls hold now.
    GeneralConfigValues values() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void fill(const GeneralConfigValues &values);
    void buildMenus();
    void snap(int index);

    ServiceDb &m_service;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    Settings *m_settings = nullptr;
    std::function<void(int, bool)> m_toggled;
    std::array<QString, 7> m_startupMessages;
    std::optional<GeneralConfigValues> m_saved;
    bool m_shown = false;

    QLineEdit *m_messages[7] = {};
    QCheckBox *m_messageOn[8] = {};
    QLineEdit *m_intervals[6] = {};
    QScrollBar *m_scrolls[6] = {};
    QCheckBox *m_confirm[3] = {};
    QRadioButton *m_extraDays[5] = {};
    QCheckBox *m_minimise = nullptr;
    QCheckBox *m_html = nullptr;
    QCheckBox *m_tablets = nullptr;
};
