#pragma once

#include "HtmlLayout.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class Prompter;
class QLabel;
class QRadioButton;
class QSpinBox;
class PageView;
class Settings;

/// The layout editor `frmHtml`: margins, widths and the style of the six elements of
/// the report page, with a live preview.
class FrmHtml : public QDialog {
    Q_OBJECT
public:
    using FontChooser = std::function<std::optional<QFont>(const QFont &)>;
    using ColourChooser = std::function<std::optional<QColor>(const QColor &)>;

    /// `layout` is the program's layout in memory: edits change it at once, as the
    /// doctor sees them in the preview.
    FrmHtml(HtmlLayout &layout, const QSqlDatabase &service, Prompter &prompter, const QString &heading,
            QWidget *parent = nullptr);

    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }
    void setColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }
    void setSettings(Settings *settings) { m_settings = settings; }

    /// The preview page as last drawn.
    QString previewHtml() const { return m_previewHtml; }
    PageView *preview() const { return m_preview; }

    void save();
    void loadSaved();
    void loadFactory();
    void printSample();
    void chooseFont(int element);
    void chooseColour(int key);

protected:
    void done(int result) override;

private:
    void refresh(); // controls from the layout, then the preview
    void redraw();
    void setAlignment(int key, int choice);
    QSpinBox *spin(const QString &name, int key, int min, int max);

    HtmlLayout &m_layout;
    QSqlDatabase m_service;
    Prompter &m_prompter;
    QString m_heading;
    FontChooser m_fontChooser;
    ColourChooser m_colourChooser;
    Settings *m_settings = nullptr;
    PageView *m_preview = nullptr;
    QString m_previewHtml;
    bool m_updating = false;
    QList<QPair<QSpinBox *, int>> m_spins;          // spin box, record key
    QList<QPair<QRadioButton *, QPair<int, int>>> m_aligns; // button, (key, choice)
    QLabel *m_faces[6] = {};
    QLabel *m_bold[6] = {};
    QLabel *m_italic[6] = {};
};
