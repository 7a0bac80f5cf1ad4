#pragma once

#include "CalcWindowServices.h"
#include "HeparinProduct.h"
#include "SurgeryAnalysis.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class HeparinCatalogue;
class MillewinDrugTable;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

/// The patient the surgery window works for.
struct SurgeryPatient {
    QString name;
    bool male = false;
    int ageYears = 0; ///< completed years (from the birth date when known)
};

/// What the doctor chose in the surgery window, for the plan.
struct SurgeryChoice {
    QDate surgery;
    HeparinProduct product;
    QString productText; ///< as the product box shows it
    bool checkOnSurgeryDay = false;
    bool checkBeforeHeparin = false;
    ThromboticRisk risk = ThromboticRisk::None;
    bool highBleedingRisk = false; ///< "intervento ad alto rischio emorragico"
    int dosesADay = 1;
    QString schedule; ///< "ulteriori indicazioni per somministrazione"
};

/// The window `chirurgia`: the day of the operation, the heparin product, the
/// thrombotic risk, weight and height; "ANALISI" suggests the heparin dose, "ESEGUI"
/// hands the choice to `execute`, which makes the plan and says whether the window may
/// close.
class ChirurgiaWindow : public QDialog {
    Q_OBJECT
public:
    ChirurgiaWindow(const SurgeryPatient &patient, HeparinCatalogue &catalogue, MillewinDrugTable &millewin,
                    const CalcWindowServices &services, std::function<bool(const SurgeryChoice &)> execute,
                    QWidget *parent = nullptr);

    /// "ANALISI" (F11).
    void analizza();
    /// "ESEGUI": the checks, then the plan.
    void esegui();
    /// "aggiorna tabella eparine".
    void aggiornaTabella();
    /// "trasferisci analisi sul blocco note": the analysis in a text window, and on the
    /// clipboard.
    void trasferisciAnalisi();
    /// "dimensioni di default".
    void dimensioniDefault();

    /// The products listed.
    const QList<HeparinProduct> &products() const { return m_products; }
    /// Chooses the product of a list row, as a click on it does.
    void chooseProduct(int row);
    bool analysisDone() const { return m_analysisDone; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildDays();
    QWidget *buildProducts();
    QWidget *buildPatientData();
    void buildMenus(QMenuBar *bar);
    void chooseDay(int item);
    void searchTyped(const QString &text);
    void searchLetter(int letter);
    void search(const QString &text);
    void showProducts(const QList<HeparinProduct> &products);
    void setAnalysisDone(bool done);
    void inputChanged();
    void selectDoses(int doses, bool withSchedule);
    void openHelp(const QString &document);
    ThromboticRisk risk() const;
    int chosenDoses() const;

    SurgeryPatient m_patient;
    HeparinCatalogue &m_catalogue;
    MillewinDrugTable &m_millewin;
    const CalcWindowServices &m_services;
    std::function<bool(const SurgeryChoice &)> m_execute;
    QDate m_today;
    std::optional<QDate> m_surgery;
    std::optional<HeparinProduct> m_product;
    QList<HeparinProduct> m_products;
    bool m_analysisDone = false;
    bool m_activated = false;
    bool m_dosesChosen = false; ///< the doctor picked the injections a day for this risk

    QListWidget *m_days = nullptr;          ///< List1
    QLabel *m_dayLabel = nullptr;           ///< Label1(2)
    QLineEdit *m_search = nullptr;          ///< Text2
    QListWidget *m_lists[3] = {};           ///< List2, List3, List4
    QLineEdit *m_chosen = nullptr;          ///< Text1
    QRadioButton *m_risks[3] = {};          ///< Option2(0..2): elevato, moderato, lieve
    QLineEdit *m_weight = nullptr;          ///< Text4(0)
    QLineEdit *m_height = nullptr;          ///< Text4(1)
    QLineEdit *m_clearance = nullptr;       ///< Text4(2), "clearance creatinina (ml/min)"
    QRadioButton *m_doses[3] = {};          ///< Option1(0..2)
    QLineEdit *m_schedule = nullptr;        ///< Text3
    QCheckBox *m_checkSurgeryDay = nullptr; ///< Check1
    QCheckBox *m_checkBefore = nullptr;     ///< Check2
    QCheckBox *m_highBleeding = nullptr;    ///< Check3, "intervento ad alto rischio emorragico"
    QPlainTextEdit *m_analysis = nullptr;   ///< Text5
    QPushButton *m_executeButton = nullptr; ///< Command1 "ESEGUI"
    QAction *m_compile = nullptr;           ///< mnu_compila
};
