#include "EngineConfig.h"

#include "ServiceDb.h"

#include <QSqlQuery>

EngineConfig EngineConfig::fromServiceDb(const ServiceDb &db, const QString &doctorName)
{
    EngineConfig c;
    c.doctorName = doctorName;
    for (int i = 0; i < 7; ++i) {
        const ConfigRecord r = db.record(4 + i);
        c.messages[i] = {r.testo, r.switchOn};
    }
    if (c.messages[0].text.size() < 5)
        c.messages[0].text = doctorName;
    c.summaryLine = db.record(19).switchOn;
    for (int i = 0; i < 6; ++i) {
        const ConfigRecord r = db.record(11 + i);
        bool ok = false;
        const int days = r.testo.trimmed().toInt(&ok);
        if (r.found && ok)
            c.intervals[i] = days;
    }
    c.intervals[6] = 2;
    c.intervals[7] = 1;
    c.intervals[8] = 1;
    c.confirmCalculation = db.record(17).switchOn;
    c.confirmNextControl = db.record(18).switchOn;
    bool ok = false;
    const int extra = db.record(42).descrizione.trimmed().toInt(&ok);
    c.extraDays = ok ? qBound(0, extra, 4) : 0;
    c.minimiseReentry = db.record(48).switchOn;
    c.bleedingTextUpTo9 = db.record(50).descrizione;
    c.bleedingTextAbove9 = db.record(51).descrizione;
    c.layout = ReportLayout::read(db);
    return c;
}

ReportLayout ReportLayout::read(const ServiceDb &db)
{
    // The records of `tb_stampa` the report text follows (the margins, record 1, belong
    // to printing only); a record missing keeps its default.
    ReportLayout l;
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT numero, \"top\", \"switch\" FROM tb_stampa WHERE numero BETWEEN 2 AND 5")))
        return l;
    while (q.next()) {
        const bool on = q.value(2).toInt() != 0;
        switch (q.value(0).toInt()) {
        case 2: l.separatorLine = on; break;
        case 3:
            if (!q.value(1).isNull())
                l.separatorLength = qMax(0, q.value(1).toInt());
            break;
        case 4: l.doseColumn = on; break;
        case 5: l.doubleSpacing = on; break;
        default: break;
        }
    }
    return l;
}
