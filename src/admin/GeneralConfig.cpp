#include "GeneralConfig.h"

#include "NumberFormat.h"
#include "ServiceDb.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <cmath>

namespace GeneralConfig {

int intervalMinimum(int index)
{
    static const int minimum[6] = {7, 7, 3, 3, 1, 1};
    return minimum[qBound(0, index, 5)];
}

int snapInterval(int index, const QString &text)
{
    const int low = intervalMinimum(index);
    const std::optional<double> v = NumberFormat::parse(text.trimmed());
    if (!v || std::isnan(*v) || *v < low)
        return low;
    if (*v > IntervalMaximum)
        return IntervalMaximum;
    return qBound(low, int(std::lround(*v)), IntervalMaximum);
}

GeneralConfigValues fromMemory(const EngineConfig &engine, bool askBeforeMillewin, bool htmlReport,
                               bool drawTablets)
{
    GeneralConfigValues v;
    v.messages = engine.messages;
    v.summaryLine = engine.summaryLine;
    for (int i = 0; i < 6; ++i)
        v.intervals[size_t(i)] = engine.intervals[size_t(i)];
    v.confirmCalculation = engine.confirmCalculation;
    v.confirmNextControl = engine.confirmNextControl;
    v.askBeforeMillewin = askBeforeMillewin;
    v.extraDays = qBound(0, engine.extraDays, 4);
    v.minimiseReentry = engine.minimiseReentry;
    v.htmlReport = htmlReport;
    v.drawTablets = drawTablets;
    return v;
}

bool save(ServiceDb &service, const GeneralConfigValues &values, QString *error)
{
    QSqlDatabase db = service.db();
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        db.rollback();
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError().text());
    auto write = [&](int number, auto change) {
        ConfigRecord r = service.record(number);
        r.number = number;
        change(r);
        return service.writeRecord(r);
    };
    bool ok = true;
    for (int i = 0; i < 7 && ok; ++i) {
        const ReportMessage &m = values.messages[size_t(i)];
        ok = write(4 + i, [&](ConfigRecord &r) {
            r.testo = m.text.left(120);
            r.switchOn = m.on;
        });
    }
    for (int i = 0; i < 6 && ok; ++i)
        ok = write(11 + i, [&](ConfigRecord &r) { r.testo = QString::number(values.intervals[size_t(i)]); });
    const struct {
        int number;
        bool on;
    } switches[] = {{17, values.confirmCalculation}, {18, values.confirmNextControl},
                    {19, values.summaryLine},        {20, values.askBeforeMillewin},
                    {48, values.minimiseReentry},    {65, values.htmlReport},
                    {66, values.drawTablets}};
    for (const auto &s : switches)
        if (ok)
            ok = write(s.number, [&](ConfigRecord &r) { r.switchOn = s.on; });
    if (ok)
        ok = write(42,
                   [&](ConfigRecord &r) { r.descrizione = QString::number(qBound(0, values.extraDays, 4)); });
    if (!ok)
        return fail(db.lastError().text());
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

void apply(const GeneralConfigValues &values, EngineConfig &engine)
{
    engine.messages = values.messages;
    engine.summaryLine = values.summaryLine;
    for (int i = 0; i < 6; ++i)
        engine.intervals[size_t(i)] = values.intervals[size_t(i)];
    engine.confirmCalculation = values.confirmCalculation;
    engine.confirmNextControl = values.confirmNextControl;
    engine.minimiseReentry = values.minimiseReentry;
    engine.extraDays = qBound(0, values.extraDays, 4);
}

} // namespace GeneralConfig
