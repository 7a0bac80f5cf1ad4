#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

/// One day of a surgery plan as the logic and the command line give it.
struct PlanDay {
    QDate date;
    QStringList lines;
    int injections = 0;
    std::optional<int> firstHour;
};

/// One case of the table of surgery plans.
struct PlanCase {
    bool bridging = false; ///< high thrombotic risk
    bool highBleedingRisk = false;
    int dosesADay = 1;
    QDate surgery;
};

/// What a plan must never print: a therapeutic injection later than the morning of
/// S - 1 or earlier than S + 1 (S + 2 with a high bleeding risk); a prophylactic one
/// later than 12 hours before or earlier than 6 hours after. Empty when the plan holds,
/// else what is wrong.
inline QString planFault(const PlanCase &c, const QList<PlanDay> &days)
{
    if (days.size() != 8)
        return QStringLiteral("%1 days").arg(days.size());
    auto has = [](const PlanDay &d, const QString &text) {
        for (const QString &line : d.lines)
            if (line.contains(text))
                return true;
        return false;
    };
    for (int i = 0; i < 8; ++i)
        if (days[i].date != c.surgery.addDays(i - 4))
            return QStringLiteral("day %1 is %2").arg(i).arg(days[i].date.toString(Qt::ISODate));
    for (int i : {0, 1})
        if (days[i].injections != 0)
            return QStringLiteral("heparin before S - 2");
    if (days[2].injections != c.dosesADay)
        return QStringLiteral("S - 2: %1 injections").arg(days[2].injections);
    const PlanDay &before = days[3], &surgeryDay = days[4], &after = days[5];
    if (c.bridging) {
        if (before.injections != 1 || !has(before, QStringLiteral("al mattino")) ||
            !has(before, QStringLiteral("ultima iniezione: al mattino, almeno 24 ore prima dell'intervento")))
            return QStringLiteral("S - 1 is not one morning injection");
        if (surgeryDay.injections != 0 || surgeryDay.firstHour ||
            has(surgeryDay, QStringLiteral("da 6 a 12 ore")))
            return QStringLiteral("heparin on the day of the operation");
        const bool after24 =
            has(surgeryDay,
                QStringLiteral("eparina non prima di 24 ore dall'intervento, se l'emostasi è assicurata"));
        if (after24 == c.highBleedingRisk)
            return QStringLiteral("the 24-hour line on S");
        if (c.highBleedingRisk) {
            if (after.injections != 0 ||
                !has(after,
                     QStringLiteral("eparina a dose piena 48–72 ore dopo l'intervento, su indicazione del "
                                    "chirurgo")))
                return QStringLiteral("a therapeutic dose on S + 1 with a high bleeding risk");
        } else if (after.injections != c.dosesADay ||
                   !has(after, QStringLiteral("prima iniezione almeno 24 ore dopo l'intervento"))) {
            return QStringLiteral("S + 1 without its 24 hours");
        }
    } else {
        if (before.injections != c.dosesADay ||
            !has(before, QStringLiteral("ultima iniezione: almeno 12 ore prima dell'intervento")))
            return QStringLiteral("S - 1 without its 12 hours");
        if (surgeryDay.injections != 1 || surgeryDay.firstHour != 6)
            return QStringLiteral("the prophylactic restart on S");
        if (after.injections != c.dosesADay)
            return QStringLiteral("S + 1: %1 injections").arg(after.injections);
    }
    for (int i : {6, 7})
        if (days[i].injections != c.dosesADay)
            return QStringLiteral("S + %1: %2 injections").arg(i - 4).arg(days[i].injections);
    for (int i = 5; i < 8; ++i)
        if (!days[i].lines.value(0).startsWith(QStringLiteral("Coumadin ")))
            return QStringLiteral("no anticoagulant on S + %1").arg(i - 4);
    return {};
}
