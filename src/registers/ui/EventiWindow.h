#pragma once

#include "AdverseEvent.h"

#include <QDialog>
#include <QSqlDatabase>

class Clock;
class DiagnosticLog;
class Prompter;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Settings;

/// The window `frm_eventi`: the adverse events of the loaded patient.
class EventiWindow : public QDialog {
    Q_OBJECT
public:
    EventiWindow(const QSqlDatabase &archive, const QString &patientId, Prompter &prompter,
                 const Clock &clock, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Where a failure to read the events is logged besides the message.
    void setLog(const DiagnosticLog *log) { m_log = log; }

    /// Loads the event of a list row for editing.
    void selectRow(int row);
    /// The first button: a new event, or the update of the one being edited.
    void submit();
    void deleteCurrent();
    /// "segnala nuovo evento": empty form, today, not editing.
    void newEvent();
    /// "calendario": the event date from the date picker.
    void chooseDate();

    int editedRowid() const { return m_editedRowid; }

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    /// Marks the event with this rowid as the list's current row, without loading it.
    void selectRowid(int rowid);
    void showReadError();
    void reportWriteError(const QString &what, const QString &error);
    AdverseEvent collect() const;
    void setDate(const QDate &date);
    void setEditing(bool editing);

    QSqlDatabase m_archive;
    QString m_patientId;
    Prompter &m_prompter;
    const Clock &m_clock;
    Settings *m_settings = nullptr;
    const DiagnosticLog *m_log = nullptr;
    bool m_shown = false;
    QString m_readError; ///< a failed read not yet told (the first one happens before showing)

    QRadioButton *m_types[6] = {};
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_dateLabel = nullptr;
    QCheckBox *m_inactive = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_delete = nullptr;
    QDate m_date;
    int m_editedRowid = 0;
};
