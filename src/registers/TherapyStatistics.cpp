#include "TherapyStatistics.h"

#include "Coverage.h"
#include "Database.h"
#include "NumberFormat.h"
#include "PatientLoader.h"
#include "PgCursor.h"
#include "SqlDate.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Patient {
    qsizetype row = -1; ///< index of the patient's row
    float min = 0;
    float max = 0;
};

/// One patient's readings as they stream by, in date order (of two on a day, by entry).
struct Accumulator {
    QList<CoverageReading> all;
    QList<CoverageReading> period;
    double sum = 0;
    double mean = 0; ///< running mean and squared deviations (Welford): no cancellation
    double squares = 0;
    double doseSum = 0;
    int doseCount = 0;

    void clear()
    {
        all.clear();
        period.clear();
        sum = mean = squares = doseSum = 0;
        doseCount = 0;
    }
};

QList<CoverageReading> latestFirst(const QList<CoverageReading> &byDate)
{
    QList<CoverageReading> out;
    out.reserve(byDate.size());
    for (auto r = byDate.crbegin(); r != byDate.crend(); ++r)
        out.append(*r);
    return out;
}

// The coverage over all of a patient's readings, in date order: the counts of each pair of
// neighbours over the days from the oldest to the newest. Zero with fewer than two
// readings or all on one day.
void fillCoverage(StatisticsRow &row, const QList<CoverageReading> &byDate, float min, float max)
{
    if (byDate.size() < 2)
        return;
    const qint64 total = byDate.first().date.daysTo(byDate.last().date);
    if (total <= 0)
        return;
    double atOrAbove = 0;
    double above = 0;
    for (qsizetype i = byDate.size() - 1; i > 0; --i) {
        const CoverageReading &later = byDate.at(i);
        const CoverageReading &earlier = byDate.at(i - 1);
        atOrAbove += daysAtOrAboveMin(min, later.inr, earlier.inr, later.date, earlier.date);
        above += daysAboveMax(min, max, later.inr, earlier.inr, later.date, earlier.date);
    }
    row.coverage = 100.0 * atOrAbove / double(total);
    row.overRange = 100.0 * above / double(total);
}

void finish(StatisticsRow &row, Accumulator &a, const Patient &p)
{
    const QList<CoverageReading> &period = a.period;
    row.count = int(period.size());
    if (row.count > 0) {
        row.start = period.first().date;
        row.days = int(period.first().date.daysTo(period.last().date));
        row.meanInr = a.sum / row.count;
        if (row.count > 1) {
            row.sdInr = std::sqrt(a.squares / (row.count - 1));
            row.interval = double(row.days) / double(row.count - 1);
        }
        row.meanDose = a.doseCount > 0 ? a.doseSum / a.doseCount : 0;
        const TimeInRange ttr = timeInRange(latestFirst(period), p.min, p.max);
        if (ttr.days > 0)
            row.timeInRange = ttr.percent;
    }
    fillCoverage(row, a.all, p.min, p.max);
}

sqlite3 *sqliteHandle(Database &archive)
{
    const QSqlDatabase db = archive.db();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

QDate isoDate(const unsigned char *text, int length)
{
    // "YYYY-MM-DD", possibly with a time after it.
    if (!text || length < 10 || text[4] != '-' || text[7] != '-')
        return {};
    auto digits = [text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

template <typename Begin, typename Add>
bool scanSqlite(sqlite3 *db, const QString &sql, Begin &begin, Add &add, QString &error)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    QByteArray current;
    bool first = true;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *id = static_cast<const char *>(sqlite3_column_blob(statement, 0));
        const int idLength = sqlite3_column_bytes(statement, 0);
        if (first || current.size() != idLength || memcmp(current.constData(), id, size_t(idLength)) != 0) {
            first = false;
            current = QByteArray(id, idLength);
            begin(QString::fromUtf8(current));
        }
        std::optional<double> dose;
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
            dose = sqlite3_column_double(statement, 3);
        const QDate date =
            sqlite3_column_type(statement, 1) == SQLITE_TEXT
                ? isoDate(sqlite3_column_text(statement, 1), sqlite3_column_bytes(statement, 1))
                : QDate();
        if (!add(date, sqlite3_column_double(statement, 2), dose)) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString firstLetter(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t.left(1);
}

} // namespace

namespace TherapyStatistics {

std::optional<QList<StatisticsRow>> compute(Database &archive, const QDate &from, const QDate &to,
                                            const QDate &today, const Progress &progress, QString *error)
{
    auto fail = [error](const QSqlQuery &q) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    };
    if (error)
        error->clear();
    QList<StatisticsRow> rows;
    QHash<QString, Patient> patients;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, cognome, nome, nascita, sesso, ace, min, max FROM clienti "
                             "WHERE status <> ? ORDER BY cognome, nome, id"));
    q.addBindValue(false);
    if (!q.exec())
        return fail(q);
    while (q.next()) {
        StatisticsRow row;
        row.id = q.value(0).toString();
        row.initials = firstLetter(q.value(1).toString()) + firstLetter(q.value(2).toString());
        row.age = PatientLoader::completedYears(sqlDate(q.value(3)), today);
        row.sex = q.value(4).toString().trimmed();
        row.acenocoumarol = q.value(5).toBool();
        Patient p;
        p.row = rows.size();
        p.min = q.value(6).toFloat();
        p.max = q.value(7).toFloat();
        patients.insert(row.id, p);
        rows.append(row);
    }
    if (q.lastError().isValid())
        return fail(q);

    // Every event of the patient counts, whatever its date and status.
    if (archive.hasTable(QStringLiteral("eventi"))) {
        if (!q.exec(QStringLiteral("SELECT id_cliente, tipo_evento, COUNT(*) FROM eventi "
                                   "GROUP BY id_cliente, tipo_evento")))
            return fail(q);
        while (q.next()) {
            const auto p = patients.constFind(q.value(0).toString());
            if (p == patients.cend())
                continue;
            StatisticsRow &row = rows[p->row];
            const QString code = q.value(1).toString().trimmed().toUpper();
            const int n = q.value(2).toInt();
            if (code == QLatin1String("ISC"))
                row.ischaemic += n;
            else if (code == QLatin1String("EMO"))
                row.haemorrhagic += n;
            else if (code == QLatin1String("IND") || code == QLatin1String("ALT"))
                row.otherUndesired += n;
        }
        if (q.lastError().isValid())
            return fail(q);
    }

    // How many readings there are, for the progress only: PostgreSQL's own estimate spares
    // a count of two million rows (an archive never analysed says -1: no end shown then).
    const qint64 total =
        archive.dialect().isPostgres()
            ? std::max<qint64>(0, archive
                                      .scalar(QStringLiteral("SELECT reltuples::bigint FROM pg_class "
                                                             "WHERE oid = 'rilievi'::regclass"))
                                      .toLongLong())
            : archive.scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toLongLong();
    // Every reading once, each patient's together in date order: the period's figures, the
    // coverage over the whole history and the time in range come out of one pass.
    Accumulator a;
    const Patient *patient = nullptr;
    qint64 done = 0;
    bool stopped = false;
    auto close = [&] {
        if (patient)
            finish(rows[patient->row], a, *patient);
        a.clear();
    };
    auto begin = [&](const QString &id) {
        close();
        const auto p = patients.constFind(id);
        patient = p == patients.cend() ? nullptr : &*p;
    };
    // False when the doctor stopped the reading.
    auto add = [&](const QDate &date, double inr, const std::optional<double> &dose) {
        if (progress && (++done & 0x3fff) == 0 && !progress(done, total)) {
            stopped = true;
            return false;
        }
        if (!patient || !date.isValid())
            return true;
        const CoverageReading reading{date, float(inr)};
        a.all.append(reading);
        if (date < from || date > to)
            return true;
        a.period.append(reading);
        a.sum += inr;
        const double delta = inr - a.mean;
        a.mean += delta / double(a.period.size());
        a.squares += delta * (inr - a.mean);
        if (dose) {
            a.doseSum += *dose;
            ++a.doseCount;
        }
        return true;
    };
    // A reading without an INR is left out of every figure, as the aggregates leave out
    // a missing value.
    const QString scan = QStringLiteral(
        "SELECT id, data, valore, dose_pre FROM rilievi WHERE valore IS NOT NULL ORDER BY id, data, codice");
    if (sqlite3 *handle = sqliteHandle(archive)) {
        // SQLite: the rows are read straight from the engine, two million of them in a large
        // archive; the driver's copy of every value costs more than the work on them.
        QString why;
        if (!scanSqlite(handle, scan, begin, add, why)) {
            if (error)
                *error = why;
            return std::nullopt;
        }
    } else {
        // PostgreSQL: the rows straight through libpq, when the columns are the archive's own
        // (id text, data date, valore and dose_pre double precision).
        bool read = false;
        q.finish(); // the connection free for the cursor
        QString why;
        if (auto cursor = PgCursor::open(archive, scan, {}, &why)) {
            QByteArray current;
            bool first = true;
            bool checked = false;
            while (cursor->next()) {
                if (!checked) {
                    checked = true;
                    if ((cursor->type(0) != 25 && cursor->type(0) != 1043) || cursor->type(1) != 1082 ||
                        cursor->type(2) != 701 || cursor->type(3) != 701)
                        break;
                    read = true;
                }
                const int length = cursor->length(0);
                if (first || current.size() != length ||
                    memcmp(current.constData(), cursor->bytes(0), size_t(length)) != 0) {
                    first = false;
                    current = QByteArray(cursor->bytes(0), length);
                    begin(QString::fromUtf8(current));
                }
                const std::optional<double> dose =
                    cursor->isNull(3) ? std::nullopt : std::optional<double>(cursor->number(3));
                if (!add(cursor->date(1), cursor->number(2), dose))
                    break;
            }
            if (cursor->failed()) {
                if (error)
                    *error = stopped ? QString() : cursor->error();
                return std::nullopt;
            }
            if (!checked)
                read = true; // no reading at all
        } else if (!why.isEmpty()) {
            if (error)
                *error = why;
            return std::nullopt;
        }
        if (!read) {
            if (!q.exec(scan))
                return fail(q);
            QString current;
            bool first = true;
            while (q.next()) {
                const QString id = q.value(0).toString();
                if (first || id != current) {
                    first = false;
                    current = id;
                    begin(id);
                }
                const QVariant dose = q.value(3);
                if (!add(sqlDate(q.value(1)), q.value(2).toDouble(),
                         dose.isNull() ? std::nullopt : std::optional<double>(dose.toDouble())))
                    break;
            }
            if (!stopped && q.lastError().isValid())
                return fail(q);
        }
    }
    if (stopped)
        return std::nullopt;
    close();
    if (progress)
        progress(total, total);
    return rows;
}

const QStringList &headings()
{
    static const QStringList list = {QStringLiteral("N"),    QStringLiteral("ID"),    QStringLiteral("AGE"),
                                     QStringLiteral("SEX"),  QStringLiteral("START"), QStringLiteral("DAYS"),
                                     QStringLiteral("NUM"),  QStringLiteral("INRA"),  QStringLiteral("INRD"),
                                     QStringLiteral("DOSE"), QStringLiteral("COP"),   QStringLiteral("ISCH"),
                                     QStringLiteral("EMO"),  QStringLiteral("ALT"),   QStringLiteral("DRG"),
                                     QStringLiteral("INT"),  QStringLiteral("OVR"),   QStringLiteral("TTR")};
    return list;
}

QStringList cells(const StatisticsRow &row, int number, QChar separator)
{
    const QString inr = QStringLiteral("#0.0##");
    const QString figure = QStringLiteral("##0.0#");
    auto f = [separator](double v, const QString &pattern) {
        return NumberFormat::pattern(v, pattern, separator);
    };
    return {QString::number(number),
            row.initials,
            row.age ? QString::number(*row.age) : QString(),
            row.sex,
            row.start.isValid() ? shortDate(row.start) : QStringLiteral("00.00.00"),
            QString::number(row.days),
            QString::number(row.count),
            f(row.meanInr, inr),
            row.sdInr ? f(*row.sdInr, inr) : QString(),
            f(row.meanDose, figure),
            f(row.coverage, figure),
            QString::number(row.ischaemic),
            QString::number(row.haemorrhagic),
            QString::number(row.otherUndesired),
            row.acenocoumarol ? QStringLiteral("ACE") : QStringLiteral("WAR"),
            f(row.interval, figure),
            f(row.overRange, figure),
            row.timeInRange ? f(*row.timeInRange, figure) : QString()};
}

const QStringList &legendLines()
{
    static const QStringList lines = {
        QStringLiteral(
            "ID: iniziali - AGE: età - START: data avvio - DAYS: totale giorni - NUM: rilievi INR - "
            "INRA: media INR - INRD: dev.std - DOSE: dose media - COP: copertura terap."),
        QStringLiteral(
            "ISCH: episodi ischemici nel periodo  EMO: episodi emorragici ALT: altri eff. indesiderati"),
        QStringLiteral(
            "WAR: farmaco in uso  ACE: acenocumarolo INT: interv. medio tra INR  OVR: % over range"),
        QStringLiteral("TTR: % del tempo nel range terapeutico nel periodo (Rosendaal)")};
    return lines;
}

QString otherEventsNote()
{
    return QStringLiteral("ALT conta gli eventi \"effetto indesiderato della TAO\" (IND) e \"altro evento "
                          "notevole\" (ALT); l'introduzione o la sospensione di un farmaco non sono contate. "
                          "ISCH, EMO e ALT contano tutti gli eventi del paziente, di qualunque data.");
}

QString gridText(const QList<StatisticsRow> &rows, const QString &doctor, const QDate &today, bool legend,
                 QChar separator)
{
    QString text;
    auto line = [&text](const QStringList &cells) {
        for (const QString &c : cells)
            text += c + QLatin1Char('\t');
        text += kCrLf;
    };
    line(headings());
    for (qsizetype i = 0; i < rows.size(); ++i)
        line(cells(rows.at(i), int(i + 1), separator));
    line(QStringList(headings().size(), QString()));
    text += kCrLf + doctor + QLatin1Char(' ') + shortDate(today) + QStringLiteral(" Rapporto Gestione TAO");
    if (legend)
        text += kCrLf + legendLines().join(kCrLf);
    return text;
}

QList<QStringList> gridCells(const QList<StatisticsRow> &rows, const QString &doctor, const QDate &today,
                             bool legend, QChar separator)
{
    QList<QStringList> out;
    const QStringList lines = gridText(rows, doctor, today, legend, separator).split(kCrLf);
    for (const QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        // Every cell of the grid is followed by a TAB: the last piece is no cell.
        if (line.endsWith(QLatin1Char('\t')))
            cells.removeLast();
        out.append(cells);
    }
    return out;
}

PracticeSummary summary(const QList<StatisticsRow> &rows)
{
    PracticeSummary s;
    s.histogram = QList<int>(10, 0);
    s.patients = int(rows.size());
    double sum = 0;
    int at60 = 0;
    int at70 = 0;
    for (const StatisticsRow &r : rows) {
        s.readings += r.count;
        if (!r.timeInRange)
            continue;
        const double t = *r.timeInRange;
        ++s.patientsWithTtr;
        sum += t;
        at60 += t >= 60.0 ? 1 : 0;
        at70 += t >= 70.0 ? 1 : 0;
        ++s.histogram[std::clamp(int(t / 10.0), 0, 9)];
    }
    if (s.patientsWithTtr > 0) {
        s.meanTtr = sum / s.patientsWithTtr;
        s.shareAtLeast60 = 100.0 * at60 / s.patientsWithTtr;
        s.shareAtLeast70 = 100.0 * at70 / s.patientsWithTtr;
    }
    return s;
}

} // namespace TherapyStatistics
