#pragma once

#include <QKeySequence>
#include <QMap>
#include <QString>

class NumericLineEdit;
class PageView;
class PatientListModel;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class RichTextEdit;
class QToolButton;
class QWidget;

/// The controls, menus and toolbar of the main window `start`, built once, each with
/// its object name (`Text1_2` for `Text1(2)`), caption and tooltip. Behaviour lives in
/// MainWindow.
struct MainWindowUi {
    void setup(QMainWindow *window);

    /// A menu command or toolbar button by object name.
    QAction *action(const QString &name) const { return actions.value(name); }
    QToolButton *tool(int index) const { return tools.value(index); }

    QMap<QString, QAction *> actions;
    QMap<int, QToolButton *> tools; ///< Picture1(0..12)
    QMenu *patientMenu = nullptr;   ///< arc_clienti, the patient list's pop-up menu

    QLineEdit *search = nullptr;      ///< Text4
    QPushButton *loadFirst = nullptr; ///< Command1
    QRadioButton *listMode[2] = {};   ///< Option2(0) "Attivi", Option2(1) "Tutti"
    QTableView *list = nullptr;       ///< g1
    PatientListModel *listModel = nullptr;
    NumericLineEdit *inputs[4] = {};   ///< Text1(0..3)
    NumericLineEdit *target = nullptr; ///< Text5
    QPushButton *targetArrow[2] = {};  ///< Command2(0) down, Command2(1) up
    QLineEdit *name = nullptr;         ///< Text2
    QRadioButton *drug[2] = {};        ///< Option1(0) warfarin, Option1(1) acenocoumarol
    QCheckBox *noQuarters = nullptr;   ///< Check1
    QCheckBox *noHistory = nullptr;    ///< Check2
    QLabel *lastReportDate = nullptr;  ///< Label7
    QToolButton *contact[4] = {};      ///< Picture2(0..3): telephone, e-mail, remote indicator
    QFrame *coverageBar = nullptr;     ///< Shape2, the bar's background
    QFrame *coverageGreen = nullptr;   ///< Shape1
    QFrame *coverageRed = nullptr;     ///< Shape3
    QLabel *coveragePercent = nullptr; ///< Label5
    QLabel *coverageDays[2] = {};      ///< Label3(0), Label3(1)
    QLabel *hint = nullptr;            ///< Label1(7)
    QLabel *commaIndicator = nullptr;  ///< Picture6
    QLabel *pointIndicator = nullptr;  ///< Picture5
    RichTextEdit *report = nullptr;    ///< RichTextBox1, the text view of the report
    PageView *page = nullptr;          ///< WebBrowser1, the page view of the report
    QToolButton *reportTools[13] = {}; ///< Command4(0..12), the report's editing toolbar
    QPushButton *viewSwitch = nullptr; ///< Command3, text view / page view
    QPushButton *preview = nullptr;    ///< Command5, print preview of the page view
    QComboBox *printers = nullptr;     ///< Combo1
    QLabel *panels[3] = {};            ///< StatusBar1
    QLabel *millewinWaiting = nullptr; ///< results waiting for Millewin (hidden when none)

private:
    void buildMenus(QMainWindow *window);
    void buildPatientMenu(QMainWindow *window);
    void buildToolbar(QWidget *parent, QBoxLayout *layout);
    QWidget *buildCentral(QMainWindow *window);
    QWidget *buildInputs(QWidget *parent);
    QWidget *buildReport(QWidget *parent, QBoxLayout *outer);
    QAction *add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut = {},
                 bool enabled = false);
};
