#pragma once

#include "PrintSettings.h"
#include "SnippetMenu.h"

#include <QDialog>
#include <functional>

class Prompter;
class QListWidget;
class QListWidgetItem;
class QTextCharFormat;
class QTextEdit;
class QPushButton;
class ServiceDb;
class Settings;

/// The window `menu`: the doctor's nine text snippets, their titles and texts, with
/// formatting for printing and RTF files.
class MenuWindow : public QDialog {
    Q_OBJECT
public:
    /// `printer` is the printer the reports go to; `margins` those of the practice.
    MenuWindow(ServiceDb &service, Prompter &prompter, const QString &printer, const PageMargins &margins,
               QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Opens the help document (default: the desktop's program).
    void setHelpOpener(std::function<void(const QString &)> opener) { m_openHelp = std::move(opener); }

    int currentEntry() const { return m_current; }
    bool changed() const { return m_changed; }

    /// "&Apri" and "Sal&va".
    void apri();
    bool salva();
    /// "&Stampa...": the selection, or the whole text, on the report printer.
    void stampa();
    /// "cancella tutto".
    void cancellaTutto();
    /// Double click on the list: a new title for the selected entry.
    void rinomina();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void chooseEntry(int row);
    /// Writes the current entry back; false (the doctor told) when it was refused.
    bool writeBack();
    void setSize(bool larger);
    void mergeFormat(const std::function<void(QTextCharFormat &)> &change);
    void copyAll();

    SnippetMenu m_menu;
    Prompter &m_prompter;
    QString m_printer;
    PageMargins m_margins;
    Settings *m_settings = nullptr;
    std::function<void(const QString &)> m_openHelp;
    QListWidget *m_list = nullptr;
    QTextEdit *m_editor = nullptr;
    QPushButton *m_close = nullptr;
    int m_current = 0;
    bool m_changed = false;
    bool m_loading = false;
};
