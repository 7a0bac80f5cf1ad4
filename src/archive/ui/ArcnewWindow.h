#pragma once

#include "Indication.h"
#include "PatientRecord.h"
#include "PatientRecordCheck.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <optional>

class ArchiveDb;
class ArcnewNotes;
class Clock;
class CuePlayer;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QAction;
class QGridLayout;
class DiagnosticLog;
class Settings;

/// What the patient window hands back when it closes after saving, or after finding a
/// new patient's tax code already in the archive.
struct ArcnewResult {
    /// The patient the main window loads now.
    QString id;
    /// False: in new mode the tax code belongs to a patient already in the archive;
    /// nothing was written and `id` is that patient.
    bool saved = false;
    /// The row as written (when `saved`).
    PatientRecord record;
    /// The id the patient had when the window opened (edit mode); differs from `id`
    /// when the doctor changed the tax code.
    QString previousId;
};

/// The patient's link to Millewin as the window will store it.
struct ArcnewLink {
    bool milleImport = false;
    QString codice;
    QString userid;
    QString problemCode; ///< `mille_pb_code`
};

/// Person data taken from Millewin into the window; a null text leaves its box alone.
struct ArcnewPerson {
    QString surname, name, sex, birth, address, email, postCode, town, province, telephone, taxCode,
        indication;
    bool activate = false; ///< "status attivo"
    /// The post code overwrites the box even when empty (a link's "uniformare anche dati
    /// anagrafici"); otherwise only a post code that is there does (an import).
    bool emptyPostCodeToo = false;
};

/// One problem of the patient's Millewin problem list.
struct ArcnewProblem {
    QString definizione, aperto, aggiornato, pbCode;
};

/// The patient window `arcnew`: a new patient, or the loaded patient's record for
/// editing. It changes nothing outside the archive: the caller applies the result.
class ArcnewWindow : public QDialog {
    Q_OBJECT
public:
    ArcnewWindow(ArchiveDb &archive, const QSqlDatabase &service, Prompter &prompter, CuePlayer &cues,
                 const Clock &clock, const QString &doctorCode, QChar decimalSeparator,
                 QWidget *parent = nullptr);
    ~ArcnewWindow() override;

    /// Where the window stores its placement when it closes.
    void setSettings(Settings *settings) { m_settings = settings; }
    /// Where a failure to read the record is logged besides the message.
    void setLog(const DiagnosticLog *log) { m_log = log; }

    /// An empty form for a new patient.
    void startNew();
    /// The record of the patient `id` for editing; false (after telling the doctor)
    /// when no row has that id any more.
    bool startEdit(const QString &id);

    /// Shows the window modally; the result once it is closed.
    std::optional<ArcnewResult> run();
    /// What the window saved; nothing while it is open or when it closed without saving.
    const std::optional<ArcnewResult> &result() const { return m_result; }

    /// "salva ed esci", "SALVA": checks the form and saves; the window closes on
    /// success (and on a new patient's tax code already in the archive). False when the
    /// window stays open.
    bool salvaEdEsci();
    /// The form as it stands.
    PatientForm form() const;
    PatientWindowMode mode() const { return m_mode; }
    /// The pop-up and menu "Formattazione testo".
    QMenu *formatMenu() const { return m_formatMenu; }

    // The Millewin link (the commands themselves belong to the Millewin link).
    /// "millewin" (F7), "collega paziente a mw", "rimuovi collegamento mw".
    QAction *millewinCommand(const QString &name) const;
    /// Enables the commands: import and link need the connection; removing a link does
    /// not. `loggedIn`: the doctor is logged into Millewin (the problem warning).
    void setMillewinAvailable(bool connected, bool loggedIn);
    const ArcnewLink &millewinLink() const { return m_link; }
    void setMillewinLink(const ArcnewLink &link);
    /// "rimuovi collegamento mw": the link goes at the next save.
    void removeMillewinLink();
    void fillPerson(const ArcnewPerson &person);
    /// The problem grid `grid1`; a click on a row takes its problem.
    void setProblems(const QList<ArcnewProblem> &problems);
    void chooseProblem(int row);
    bool millewinMarkShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildForm();
    void buildMenus(QMenuBar *bar);
    void fillIndications();
    void chooseIndication(int index);
    void showRecord(const PatientRecord &record);
    void focusField(PatientField field);
    void updateBmi();
    QString number(double value) const;
    bool rangeKey(QLineEdit *box, class QKeyEvent *key);
    bool measureKey(QLineEdit *box, QKeyEvent *key);
    bool separatorKey(QLineEdit *box);
    void restoreSize();
    void buildProblemGrid(QGridLayout *layout, int row);
    void updateMillewinCommands();
    void warnProblemLink(int index);

    ArchiveDb &m_archive;
    IndicationStore m_indicationStore;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    const Clock &m_clock;
    QString m_doctorCode;
    QChar m_separator;
    Settings *m_settings = nullptr;
    const DiagnosticLog *m_log = nullptr;

    PatientWindowMode m_mode = PatientWindowMode::New;
    /// Edit mode: the row as loaded, which keeps what the window does not show.
    std::optional<PatientRecord> m_loaded;
    QString m_previousId;
    /// The indication shown once the window was ready (for the Millewin problem link).
    QString m_shownIndication;
    QList<Indication> m_indications;
    std::optional<ArcnewResult> m_result;

    QLineEdit *m_text1[11] = {};
    QRadioButton *m_sex[2] = {};
    QComboBox *m_indication = nullptr;
    QLineEdit *m_range[3] = {};
    QRadioButton *m_drug[2] = {};
    QCheckBox *m_check[3] = {};
    QRadioButton *m_status[2] = {};
    ArcnewNotes *m_notes = nullptr;
    QLineEdit *m_measure[2] = {};
    QLabel *m_bmi = nullptr;
    QLabel *m_millewinMark = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QMenu *m_formatMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QMenu *m_linkMenu = nullptr;
    QTableWidget *m_problemGrid = nullptr;
    QList<ArcnewProblem> m_problems;
    ArcnewLink m_link;
    bool m_mwConnected = false;
    bool m_mwLoggedIn = false;
    /// The window opened on a linked patient.
    bool m_openedLinked = false;
    /// The box whose next focus keeps its text selected (the surname of a record opened).
    QLineEdit *m_selectOnFocus = nullptr;
};
