#include "PatientLoader.h"

#include "ArchiveDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A column that is missing (an older archive) reads as null, like an empty value.
QVariant column(const QSqlQuery &q, const QSqlRecord &record, const char *name)
{
    const int i = record.indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : q.value(i);
}

} // namespace

std::optional<LoadedPatient> PatientLoader::load(const QString &id) const
{
    QSqlQuery q(m_archive.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM clienti WHERE id = ?")))
        return std::nullopt;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    auto text = [&](const char *name) { return column(q, r, name).toString(); };
    auto flag = [&](const char *name) { return column(q, r, name).toBool(); };
    auto single = [&](const char *name) { return column(q, r, name).toFloat(); };

    LoadedPatient p;
    p.id = text("id");
    p.completo = text("completo");
    p.target = single("target");
    p.min = single("min");
    p.max = single("max");
    p.acenocoumarol = flag("ace");
    p.sex = text("sesso");
    p.indication = text("diagnosi");
    p.telephone = text("telefono");
    p.mobile = text("cellulare");
    p.email = text("email");
    p.birthDate = column(q, r, "nascita").toDate();
    if (p.acenocoumarol) {
        const QVariant v = column(q, r, "res_log_3");
        p.fourMgOnly = v.isNull() || v.toBool();
    }
    p.noQuarters = flag("res_log_1");
    p.alwaysAvailable = flag("res_log_2");
    p.active = flag("status");
    p.comments = text("commenti");
    p.report = text("referto");
    p.milleImport = flag("mille_import");
    if (p.milleImport) {
        p.milleCodice = text("mille_codice");
        p.milleUserId = text("mille_userid");
        p.milleProblemCode = text("mille_pb_code");
    }

    QSqlQuery readings(m_archive.db());
    readings.setForwardOnly(true);
    if (readings.prepare(QStringLiteral("SELECT dose_new, valore, data, res_log_1 FROM rilievi WHERE id = ? "
                                        "ORDER BY codice DESC LIMIT 1"))) {
        readings.addBindValue(p.id);
        if (readings.exec() && readings.next())
            p.lastReading = LastReading{readings.value(0).toDouble(), readings.value(1).toDouble(),
                                        readings.value(2).toDate(), readings.value(3).toBool()};
    }
    return p;
}

std::optional<int> PatientLoader::completedYears(const QDate &birth, const QDate &today)
{
    if (!birth.isValid() || !today.isValid() || birth > today)
        return std::nullopt;
    int years = today.year() - birth.year();
    QDate birthday(today.year(), birth.month(), birth.day());
    if (!birthday.isValid()) // 29 February in a common year
        birthday = QDate(today.year(), 3, 1);
    if (today < birthday)
        --years;
    return years;
}
