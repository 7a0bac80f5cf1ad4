#include "ArchiveFixture.h"
#include "CentreReport.h"
#include "Coverage.h"
#include "OverduePatients.h"
#include "PatientLoader.h"
#include "Readings.h"
#include "TherapyStatistics.h"

#include <gtest/gtest.h>

namespace {

const QString kRossi = QStringLiteral("RSSNNA50H55H501X");
const QDate kToday(2026, 3, 30);

/// Every figure Velk derives from a patient's readings, as text, to compare two archives.
QStringList figures(ArchiveDb &archive)
{
    QStringList out;
    Database &db = archive.database();
    const auto rows = TherapyStatistics::compute(db, QDate(2026, 1, 1), kToday, kToday);
    if (rows && !rows->isEmpty())
        out << QStringLiteral("statistiche: ") +
                   TherapyStatistics::cells(rows->first(), 1, QLatin1Char('.')).join(QLatin1Char('|'));
    const auto coverage = nuova_copertura(db, kRossi, 2, 3);
    out << QStringLiteral("copertura: %1 %2 %3 %4")
               .arg(coverage ? coverage->coverage : -1)
               .arg(coverage ? coverage->overRange : -1)
               .arg(coverage ? coverage->totalDays : -1)
               .arg(coverage ? coverage->timeInRange.percent : -1);
    const auto loaded = PatientLoader(archive).load(kRossi);
    if (loaded && loaded->lastReading)
        out << QStringLiteral("ultimo rilievo: %1 %2 %3")
                   .arg(loaded->lastReading->date.toString(Qt::ISODate))
                   .arg(loaded->lastReading->inr)
                   .arg(loaded->lastReading->doseNew);
    QStringList latest;
    for (float v : Readings::latestInr(db, kRossi, 9))
        latest << QString::number(v);
    out << QStringLiteral("ultimi INR: ") + latest.join(QLatin1Char(' '));
    const ReadingStatistics s = Readings::statistics(Readings::forPatient(archive.db(), kRossi));
    out << QStringLiteral("finestra rilievi: %1 %2 %3 %4")
               .arg(s.count)
               .arg(s.meanInr)
               .arg(s.sdInr.value_or(-1))
               .arg(s.meanDose);
    if (const auto overdue = OverduePatients::list(db, kToday, 30))
        for (const OverduePatient &p : *overdue)
            out << QStringLiteral("da richiamare: ") +
                       OverduePatients::cells(p, QLatin1Char('.')).join(QLatin1Char('|'));
    int number = 101;
    out << QStringLiteral("report FCSA: ") +
               CentreReport::build(db,
                                   {QStringLiteral("Centro"), QStringLiteral("1"), QStringLiteral("Velk"),
                                    QDate(2026, 1, 1), kToday},
                                   number)
                   .value_or(QStringLiteral("(errore)"));
    if (const auto lines = CentreReport::readings(db, QDate(2026, 1, 1), kToday))
        out << QStringLiteral("lista rilievi FCSA: %1").arg(lines->size());
    return out;
}

} // namespace

TEST(MissingInr, AReadingWithoutAnInrCountsInNoFigure)
{
    // The same readings in two archives, the second with a reading whose INR is missing
    // (as an import or a partner archive can bring), dated after all the others.
    std::unique_ptr<ArchiveDb> plain = ArchiveDb::create(QStringLiteral(":memory:"));
    std::unique_ptr<ArchiveDb> withGap = ArchiveDb::create(QStringLiteral(":memory:"));
    for (ArchiveDb *a : {plain.get(), withGap.get()}) {
        ASSERT_TRUE(addPatient(
            *a, {.id = kRossi, .cognome = QStringLiteral("Rossi"), .nome = QStringLiteral("Anna")}));
        const struct {
            QDate day;
            double inr;
        } readings[] = {{QDate(2026, 1, 5), 2.4},
                        {QDate(2026, 1, 19), 1.8},
                        {QDate(2026, 2, 2), 2.6},
                        {QDate(2026, 2, 23), 3.4},
                        {QDate(2026, 3, 9), 2.5}};
        for (const auto &r : readings)
            ASSERT_TRUE(addReading(*a, kRossi, r.day, r.inr, 30, 30));
    }
    const QStringList expected = figures(*plain);
    ASSERT_TRUE(withGap->database().exec(
        QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_pre, dose_new, next_check) "
                       "VALUES (?, '2026-03-16', NULL, 35, 35, '2026-05-11')"),
        {kRossi}));
    const QStringList withMissing = figures(*withGap);
    ASSERT_EQ(withMissing.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(withMissing.at(i), expected.at(i));

    // The readings browser lists it, with an empty INR, for the doctor to correct or delete.
    const QList<Reading> listed = Readings::forPatient(withGap->db(), kRossi);
    ASSERT_EQ(listed.size(), 6);
    EXPECT_EQ(listed.first().data, QDate(2026, 3, 16));
    EXPECT_FALSE(listed.first().valore.has_value());
    EXPECT_TRUE(Readings::gridText(listed.mid(0, 1), QLatin1Char(','))
                    .endsWith(QStringLiteral("16-03-2026 00:00\t\t35\t35\t\r")));
}
