#include "ManualWeek.h"

#include "TabletCode.h"

#include <QStringList>

namespace ManualWeek {

namespace {

int dropsOf(const QString &code)
{
    return code.startsWith(QLatin1Char('k')) ? qBound(0, code.mid(1).toInt(), 99) : 0;
}

Day dayOf(const QString &code)
{
    const int drops = dropsOf(code);
    return drops > 0 ? Day{0, drops} : Day{rowOfCode(code), 0};
}

float rowAmount(DrugKind drug, int row)
{
    const int r = qBound(0, row, RowCount - 1);
    return drug == DrugKind::Warfarin ? 0.25f * float(r) : float(r);
}

} // namespace

int rowOfCode(const QString &code)
{
    const int units = TabletCode::units(code.trimmed());
    return units >= 0 && units < RowCount ? units : 0;
}

Week parse(const QString &pattern)
{
    const QStringList codes = pattern.split(QLatin1Char('|'));
    const QString first = codes.value(0);
    Week week;
    int from = 0;
    if (first.startsWith(QLatin1Char('a'))) {
        week.period = 2;
        from = 1;
    } else if (first.startsWith(QLatin1Char('b'))) {
        week.period = 3;
        from = 1;
    }
    const int count = week.period ? week.period : 7;
    for (int i = 0; i < count; ++i)
        week.days[i] = dayOf(codes.value(from + i));
    return week;
}

QString dayCode(DrugKind drug, const Day &day)
{
    if (day.drops > 0)
        return QStringLiteral("k") + QString::number(day.drops);
    const int row = qBound(0, day.row, RowCount - 1);
    if (drug != DrugKind::Warfarin)
        return QString::number(row);
    static const char *const letters[RowCount] = {"n",  "q",  "m",  "r", "u",  "qu", "um", "ur", "d",
                                                  "dq", "dm", "dr", "t", "tq", "tm", "tr", "o"};
    return QString::fromLatin1(letters[row]);
}

QString pattern(DrugKind drug, const Week &week)
{
    QStringList codes;
    if (week.period == 2)
        codes << QStringLiteral("a");
    else if (week.period == 3)
        codes << QStringLiteral("b");
    const int count = week.period == 2 || week.period == 3 ? week.period : 7;
    for (int i = 0; i < count; ++i)
        codes << dayCode(drug, week.days[i]);
    return codes.join(QLatin1Char('|'));
}

float weeklyDose(DrugKind drug, const Week &week)
{
    auto t = [&](int i) { return week.days[i].drops > 0 ? 0.0f : rowAmount(drug, week.days[i].row); };
    float total = 0;
    if (week.period == 2) {
        total = 4 * t(0) + 3 * t(1);
    } else if (week.period == 3) {
        total = 3 * t(0) + 2 * t(1) + 2 * t(2);
    } else {
        for (int i = 0; i < 7; ++i)
            total += t(i);
    }
    return drug == DrugKind::Warfarin ? 5 * total : total;
}

bool givesVitaminK(const Week &week)
{
    for (const Day &d : week.days)
        if (d.drops > 0)
            return true;
    return false;
}

int candidateDays(DrugKind drug)
{
    return drug == DrugKind::Warfarin ? 60 : 63;
}

QString controlDayRefusal(const QDate &start, const QDate &day, bool vitaminK)
{
    const qint64 days = start.daysTo(day);
    if (days > 60)
        return QStringLiteral("non sono ammissibili intervalli superiori a 60 giorni");
    if (vitaminK && days > 7)
        return QStringLiteral("quando è richiesta vit. K non ammissibili intervalli superiori a 7 giorni");
    return {};
}

int scheduleDays(const QDate &today, const QDate &control, int extra_days)
{
    return int(today.daysTo(control)) + 1 + extra_days;
}

} // namespace ManualWeek
