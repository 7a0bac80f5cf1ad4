#pragma once

#include "PrintSettings.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class MarginPreview;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class QTextEdit;
class Settings;

/// The window `margini`: page margins of the printed text report, the separator line and
/// its length, the milligram column, the interline, the four tab stops and the report
/// font. OK writes `tb_stampa` and the tab stops; the font is written as soon as it is
/// chosen.
class MarginsWindow : public QDialog {
    Q_OBJECT
public:
    using FontChooser = std::function<std::optional<ReportFont>(const ReportFont &)>;

    MarginsWindow(const QSqlDatabase &service, const PrintSettings &settings, Prompter &prompter,
                  QChar separator, QWidget *parent = nullptr);

    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void setSettings(Settings *settings) { m_settings = settings; }
    /// What "logo personalizzato" and F5 open.
    void setLogoOpener(std::function<void()> open) { m_openLogo = std::move(open); }

    /// The settings as the window leaves them (the stored ones after OK, the font as
    /// chosen in any case).
    const PrintSettings &settings() const { return m_print; }

    void ok();
    void reset();
    void chooseFont();

protected:
    void done(int result) override;

private:
    void showSettings();
    void showSample();
    void marginMoved(int index, int value);
    void tabMoved(int index, int value);

    QSqlDatabase m_service;
    PrintSettings m_print;
    Prompter &m_prompter;
    QChar m_separator;
    FontChooser m_chooseFont;
    std::function<void()> m_openLogo;
    Settings *m_settings = nullptr;
    bool m_updating = false;

    QSlider *m_sliders[5] = {};
    QLineEdit *m_values[5] = {};
    QScrollBar *m_tabs[4] = {};
    QLabel *m_tabLabels[4] = {};
    QCheckBox *m_separatorLine = nullptr;
    QCheckBox *m_doseColumn = nullptr;
    QCheckBox *m_interline = nullptr;
    QTextEdit *m_sample = nullptr;
    MarginPreview *m_preview = nullptr;
};
