#pragma once

#include <QMainWindow>
#include <QMap>

class CuePlayer;
class Prompter;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTextEdit;
class QToolButton;
class Session;

/// The main window `start`: the patient list, the inputs, the report area, the menus
/// and the toolbar. It lives for the whole run.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session &session, Prompter &prompter, CuePlayer &cues, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Applies what start-up established (checks, caption, target, status bar).
    void applyStartUp();
    /// The Activation steps: run at the end of start-up and when the window gets the
    /// focus back from another window of the program.
    void activate();

    /// Asks "chiudere?" and closes on Yes.
    void chiusura();
    /// Closes at once, without asking ("uscita").
    void uscita();

    /// A menu command by its object name (tests).
    QAction *action(const QString &name) const { return m_actions.value(name); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar(QWidget *parent, class QBoxLayout *layout);
    QWidget *buildCentral();
    QAction *addAction(QMenu *menu, const QString &name, const QString &text,
                       const QKeySequence &shortcut = {}, bool enabled = false);
    void listActivePatients();
    void setHint(const QString &text);
    void toggleSounds();
    void toggleDiagnostic();
    void togglePasswordSkip();
    void toggleMillewinSwitch(const QString &key, bool on);
    void regionalSettings();
    void desktopSettingNotice();
    void restoreSize();
    void showActiveDatabase();
    void unload();

    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    QMap<QString, QAction *> m_actions;
    QMap<QString, QToolButton *> m_toolButtons;

    QLineEdit *m_search = nullptr;        // Text4
    QTableView *m_list = nullptr;         // g1
    QStandardItemModel *m_listModel = nullptr;
    QLineEdit *m_inputs[4] = {};          // Text1(0..3)
    QLineEdit *m_target = nullptr;        // Text5
    QLineEdit *m_name = nullptr;          // Text2
    QRadioButton *m_drug[2] = {};         // Option1(0..1)
    QRadioButton *m_listMode[2] = {};     // Option2(0..1)
    QCheckBox *m_noQuarters = nullptr;    // Check1
    QCheckBox *m_noHistory = nullptr;     // Check2
    QLabel *m_hint = nullptr;             // Label1(7)
    QLabel *m_lastReport = nullptr;       // Label7
    QLabel *m_commaIndicator = nullptr;   // Picture6
    QLabel *m_pointIndicator = nullptr;   // Picture5
    QTextEdit *m_report = nullptr;        // RichTextBox1
    QLabel *m_panels[3] = {};             // StatusBar1 panels
    bool m_unloaded = false;
};
