#pragma once

#include "CalcDialogs.h"
#include "CalcWindowServices.h"
#include "ManualWeek.h"

#include <QDialog>
#include <QList>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

/// The manual distribution windows `manual_stp_w` (warfarin, quarters of a 5 mg tablet)
/// and `manual_stp_a` (acenocoumarol, mg): the doctor sets each day of the first week,
/// or a period of two or three days, vitamin-K drops on suspended days and the control
/// day. "procedi come indicato" gives the week pattern; "ripristina ..." goes back to
/// the tables; "annulla procedura", Esc and the close box cancel the calculation.
class ManualDistributionWindow : public QDialog {
    Q_OBJECT
public:
    ManualDistributionWindow(const ManualDistributionRequest &request, const CalcWindowServices &services,
                             QWidget *parent = nullptr);

    /// The doctor's answer; a cancellation until a button closes the window.
    ManualDistributionAnswer answer() const { return m_answer; }
    /// The week as the window shows it.
    ManualWeek::Week week() const;
    /// The control day currently chosen.
    QDate chosenControl() const { return m_choice; }

    /// A click on row `row` of day column `day` (0 to 6).
    void clickRow(int day, int row);
    /// ">>" of a row: that row for all seven days.
    void selectRowForAll(int row);
    /// "periodicità sui primi" (`period` 2 or 3) or, with 0, "distribuzione settimanale esatta".
    void setPeriod(int period);
    /// A click on line `row` of the control days (0 = the day after the start).
    void chooseLine(int row);

    void procedi();
    void ripristina();
    void restoreSize();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void activate();
    void calcola_dose();
    void calcola_nuova_data();
    void calcola_alterna();
    void calcola_normale();
    void dropsChanged(int day);
    void setDrops(int day, int drops);
    bool vitaminK() const;
    void labelColumns();
    QString tag() const;

    ManualDistributionRequest m_request;
    const CalcWindowServices &m_services;
    ManualDistributionAnswer m_answer;
    bool m_activated = false;

    std::array<QButtonGroup *, 7> m_days{};
    std::array<QLabel *, 7> m_captions{};
    std::array<QLineEdit *, 7> m_drops{};
    std::array<QList<QWidget *>, 7> m_columns; ///< every widget of a day column
    QRadioButton *m_exact = nullptr;
    QRadioButton *m_periodic = nullptr;
    QComboBox *m_period = nullptr;
    QLineEdit *m_total = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_chosenLabel = nullptr;
    QList<QDate> m_dates;
    QDate m_choice;
};
