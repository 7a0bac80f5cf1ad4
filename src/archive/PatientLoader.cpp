#include "PatientLoader.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "SqlDate.h"
#include "PatientRow.h"

#include <QSqlQuery>
#include <QSqlRecord>

std::optional<LoadedPatient> PatientLoader::load(const QString &id, QString *error) const
{
    if (error)
        error->clear();
    const std::optional<PatientRow> row = PatientRow::read(m_archive, id, error);
    if (!row)
        return std::nullopt;
    auto text = [&](const char *name) { return row->value(name).toString(); };
    auto flag = [&](const char *name) { return row->value(name).toBool(); };
    auto single = [&](const char *name) { return row->value(name).toFloat(); };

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
    p.birthDate = row->value("nascita").toDate();
    if (p.acenocoumarol) {
        const QVariant v = row->value("res_log_3");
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

    // The latest reading is the latest by date, and of one day the one entered last: a
    // past reading added or re-dated in the readings browser, or copied from another
    // archive, takes a higher number without being the latest.
    // A reading without an INR is no latest reading: it would enter the next dose as 0.
    // Readings that cannot be read are not "no readings": the patient is not loaded.
    QString readingsError;
    if (!m_archive.database().select(
            QStringLiteral("SELECT dose_new, valore, data, res_log_1 FROM rilievi WHERE id = ? "
                           "AND valore IS NOT NULL ORDER BY data DESC, codice DESC LIMIT 1"),
            {p.id},
            [&p](const QSqlQuery &q) {
                p.lastReading = LastReading{q.value(0).toDouble(), q.value(1).toDouble(), sqlDate(q.value(2)),
                                            q.value(3).toBool()};
            },
            &readingsError)) {
        if (error)
            *error =
                readingsError.isEmpty() ? QStringLiteral("lettura dei rilievi non riuscita") : readingsError;
        return std::nullopt;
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
