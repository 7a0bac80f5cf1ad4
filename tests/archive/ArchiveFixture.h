#pragma once

#include "ArchiveDb.h"
#include "Database.h"
#include "ItalianNames.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

/// A patient row as a test needs it; every other column stays empty.
struct TestPatient {
    QString id = {};
    QString cognome = {};
    QString nome = {};
    QDate nascita = QDate(1950, 6, 15);
    bool active = true;
    bool acenocoumarol = false;
    float min = 2, target = 2.5f, max = 3;
    QString telefono = {};
    QString cellulare = {};
    QString email = {};
    QString doctorCode = {}; ///< `res_txt_1` (empty: null)
    bool milleImport = false;
    QString milleCodice = {};
    QString commenti = {};
    QVariant fourMgOnly = {}; ///< `res_log_3` (null unless set)
    bool noQuarters = false;  ///< `res_log_1`
};

/// Adds a patient to an archive; `completo` is formed as the patient window forms it.
inline bool addPatient(ArchiveDb &archive, const TestPatient &p)
{
    const QString completo = p.cognome.trimmed() + QLatin1Char(' ') + p.nome.trimmed();
    return archive.database().exec(
        QStringLiteral(
            "INSERT INTO clienti (id, cognome, nome, mille_import, completo, nascita, sesso, telefono, "
            "cellulare, email, min, target, max, ace, res_log_1, res_log_3, status, mille_codice, "
            "res_txt_1, commenti) VALUES (?, ?, ?, ?, ?, ?, 'M', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {p.id, p.cognome, p.nome, p.milleImport, completo, p.nascita, p.telefono, p.cellulare, p.email, p.min,
         p.target, p.max, p.acenocoumarol, p.noQuarters,
         p.fourMgOnly.isNull() ? QVariant(QMetaType(QMetaType::Bool)) : p.fourMgOnly, p.active,
         p.milleCodice.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.milleCodice),
         p.doctorCode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.doctorCode),
         p.commenti});
}

/// Adds a reading; the archive numbers it.
inline bool addReading(ArchiveDb &archive, const QString &id, const QDate &date, double inr, double doseNew,
                       double dosePre = 0, bool resLog1 = false)
{
    return archive.database().exec(
        QStringLiteral(
            "INSERT INTO rilievi (id, data, valore, dose_pre, dose_new, next_check, intervallo, res_log_1, "
            "res_num_1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        {id, date, inr, dosePre, doseNew, date.addDays(28), 28, resLog1});
}

/// Fills an archive with `count` made-up patients (about one in ten inactive), each with
/// two to eight monthly readings; the same seed gives the same archive.
inline int fillArchive(ArchiveDb &archive, int count, quint32 seed = 2026)
{
    // The first hundred surnames of the synthetic archives, in their order.
    const QList<QString> surnames = ItalianNames::surnames().mid(0, 100);
    static const char *const names[] = {"MARIO",     "GIUSEPPE", "ANNA",  "MARIA",   "LUIGI",
                                        "FRANCESCA", "GIOVANNI", "ROSA",  "ANTONIO", "LUCIA",
                                        "CARLA",     "PAOLO",    "ELENA", "FRANCO",  "TERESA",
                                        "SERGIO",    "GIULIA",   "BRUNO", "ADA",     "PIETRO"};
    QRandomGenerator random(seed);
    QSqlDatabase db = archive.db();
    db.transaction();
    int added = 0;
    for (int i = 0; i < count; ++i) {
        TestPatient p;
        p.cognome = surnames.at(random.bounded(int(surnames.size())));
        p.nome = QString::fromUtf8(names[random.bounded(int(std::size(names)))]);
        p.id = QStringLiteral("PAZ%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        p.nascita = QDate(1925 + random.bounded(70), 1 + random.bounded(12), 1 + random.bounded(28));
        p.active = random.bounded(10) != 0;
        p.acenocoumarol = random.bounded(5) == 0;
        p.telefono = random.bounded(3) == 0 ? QString()
                                            : QStringLiteral("0%1").arg(random.bounded(100000000, 999999999));
        if (!addPatient(archive, p))
            continue;
        ++added;
        const int readings = 2 + random.bounded(7);
        QDate day = QDate(2025, 1, 7).addDays(random.bounded(60));
        double dose = p.acenocoumarol ? 8 + random.bounded(12) : 12.5 + 1.25 * random.bounded(20);
        for (int k = 0; k < readings; ++k) {
            const double inr = 1.5 + random.bounded(25) / 10.0;
            addReading(archive, p.id, day, inr, dose, dose);
            day = day.addDays(21 + random.bounded(21));
        }
    }
    db.commit();
    return added;
}
