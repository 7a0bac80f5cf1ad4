#pragma once

#include <QDate>
#include <QList>
#include <QString>

/// One line of the list of candidate control days.
struct CalendarLine {
    int number = 0; ///< 1 to 60: days after today
    QDate date;
    QString text; ///< number, a tab, the date as "lunedì 5 marzo"
};

/// The 60 candidate control days after `today`.
QList<CalendarLine> crea_calendario(const QDate &today);

/// What the next-control window proposes.
struct NextControlProposal {
    QDate proposed;
    int line = 0;        ///< list line of the proposed day (1 to 60), 0 when outside it
    QString explanation; ///< the proposal text, ending with the proposed date
    QString dateText;    ///< the proposed date as "lunedì 5 marzo"
};

/// Inputs of the proposal.
struct NextControlInputs {
    QDate today;
    int interval_days = 0;
    QString stability_text;
    bool vitk_alert = false;
    bool very_high_inr = false;
    bool always_available = false; ///< the patient can come for a control on any day
};

/// Proposes the control day: today + interval (at most the 60 days of the list), moved
/// off a Saturday or a Sunday to Monday unless the patient can come any day or vitamin
/// K is involved; back to Friday when that Monday would lie past the list.
NextControlProposal calcola_nuova_data(const NextControlInputs &inputs);

/// The limit of the next-control window: a day more than 60 days ahead is refused.
constexpr int MaxControlDays = 60;
