#pragma once

#include "Indication.h"

#include <QDialog>
#include <functional>
#include <memory>

class CuePlayer;
class Prompter;
class QLineEdit;
class QListWidget;
class QPrinter;
class QTextEdit;
class QSqlDatabase;
class Settings;

/// The window `patologia`: the practice's list of indications with their INR ranges.
class PatologiaWindow : public QDialog {
    Q_OBJECT
public:
    /// Gives the printer to print on, or nullptr when the doctor cancelled the choice.
    using PrinterProvider = std::function<QPrinter *()>;

    PatologiaWindow(const QSqlDatabase &service, Prompter &prompter, CuePlayer &cues,
                    QChar decimalSeparator = QLatin1Char(','), QWidget *parent = nullptr);
    ~PatologiaWindow() override;

    void setPrinterProvider(PrinterProvider provider) { m_printerProvider = std::move(provider); }
    /// Where the window stores its placement when it closes.
    void setSettings(Settings *settings) { m_settings = settings; }

    /// Loads the indication of the list row (the double click), asking first about
    /// unsaved changes; false when the doctor cancelled.
    bool loadRow(int row);
    void newRecord();
    bool save();
    void deleteCurrent();
    void printRecord();
    void printList();
    /// One press of an arrow on the range box that last had the focus.
    void stepRange(bool up);

    bool isChanged() const { return m_changed; }
    int currentId() const { return m_currentId; }

    /// Closes ("EXIT", "esci", Esc), asking first about unsaved changes.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void buildMenus(class QMenuBar *bar);
    void setRecord(const Indication &indication);
    Indication fromBoxes() const;
    bool askToSaveChanges(); // false: the doctor cancelled
    QString number(double value) const;
    QPrinter *choosePrinter();

    IndicationStore m_store;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    QChar m_separator;
    PrinterProvider m_printerProvider;
    Settings *m_settings = nullptr;
    std::unique_ptr<QPrinter> m_dialogPrinter;

    QListWidget *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_range[3] = {}; // min, target, max
    QTextEdit *m_note = nullptr;
    QLineEdit *m_lastRangeBox = nullptr;
    int m_mode = 1; // 1 edit, 2 new
    int m_currentId = 0;
    bool m_changed = false;
    bool m_loading = false;
};
