#include "CentreReport.h"

#include "CodePage1252.h"
#include "Database.h"
#include "NumberFormat.h"
#include "SqlDate.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kPoint = QLatin1Char('.');

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// A value in its element, or the element's empty form when there is none.
QString element(int tabs, const char *name, const QString &value)
{
    const QString tag = QString::fromLatin1(name);
    const QString indent(tabs, QLatin1Char('\t'));
    if (value.isEmpty())
        return indent + QLatin1Char('<') + tag + QStringLiteral("/>") + kCrLf;
    return indent + QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag +
           QLatin1Char('>') + kCrLf;
}

QString rounded(double value)
{
    return NumberFormat::generalDouble(std::round(value * 100.0) / 100.0, kPoint);
}

QString positive(const QVariant &value)
{
    const double v = value.toDouble();
    return !value.isNull() && v > 0 ? NumberFormat::generalDouble(v, kPoint) : QString();
}

QString single(const QVariant &value)
{
    return NumberFormat::general(value.toFloat(), kPoint);
}

} // namespace

namespace CentreReport {

QString diagnosisCode(const QString &diagnosi)
{
    static const struct {
        const char *text;
        const char *code;
    } rules[] = {{"fibrillazione atriale", "FA"},
                 {"embolia polmonare", "EP"},
                 {"trombosi venosa", "TVP"},
                 {"meccanica", "PVM"},
                 {"biologica", "PVB"},
                 {"coagulazione", "ECA"}};
    const QString text = diagnosi.toLower();
    for (const auto &r : rules)
        if (text.contains(QLatin1String(r.text)))
            return QString::fromLatin1(r.code);
    return {};
}

std::optional<QString> build(Database &archive, const CentreReportInput &input, int &nextPatientNumber,
                             QString *error, const std::function<bool(qint64 done)> &progress)
{
    if (error)
        error->clear();
    const int firstNumber = nextPatientNumber;
    qint64 done = 0;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    auto fail = [&q, error]() -> std::optional<QString> {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    };
    const QVariant from = input.from.toString(Qt::ISODate);
    const QVariant to = input.to.toString(Qt::ISODate);
    const bool postgres = archive.dialect().isPostgres();
    auto bindPeriod = [&] {
        q.addBindValue(postgres ? QVariant(input.from) : from);
        q.addBindValue(postgres ? QVariant(input.to) : to);
    };

    // The first reading ever of each patient: one pass over the index on (id, data), quicker
    // than picking first the patients of the period.
    QHash<QString, QDate> firstReading;
    if (!q.exec(QStringLiteral("SELECT id, MIN(data) FROM rilievi WHERE valore IS NOT NULL GROUP BY id")))
        return fail();
    while (q.next())
        firstReading.insert(q.value(0).toString(), sqlDate(q.value(1)));

    const QString centreLines =
        element(2, "centro", escaped(input.centre.trimmed())) +
        (input.number.trimmed().isEmpty() ? QString()
                                          : element(2, "ncentro", escaped(input.number.trimmed()))) +
        element(2, "programma", escaped(input.software.trimmed()));

    QString doc = QStringLiteral("<?xml version = \"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>") +
                  kCrLf + QStringLiteral("<TAOData>") + kCrLf;
    // Each reading with its patient's row: every patient's readings together, latest first.
    // A reading whose patient row is gone has nobody to describe and is left out, and one
    // without an INR is no control.
    // On SQLite the period's terms are kept off the date index ("+"), so that the readings
    // come in the order of the (id, data, codice) index and only each patient's own rows
    // are sorted: the first rows arrive at once instead of after a sort of the whole year.
    const QString period = postgres ? QStringLiteral("r.data >= ? AND r.data <= ?")
                                    : QStringLiteral("+r.data >= ? AND +r.data <= ?");
    q.prepare(QStringLiteral("SELECT r.id, r.data, r.valore, r.dose_new, r.next_check, c.nascita, c.sesso, "
                             "c.res_num_2, c.res_nun_3, c.diagnosi, c.min, c.max, c.target, c.ace "
                             "FROM rilievi r INNER JOIN clienti c ON c.id = r.id WHERE ") +
              period + QStringLiteral(" AND r.valore IS NOT NULL ORDER BY r.id, r.data DESC, r.codice DESC"));
    bindPeriod();
    if (!q.exec())
        return fail();
    QString current;
    bool any = false;
    QString drug;
    const QString closing = QStringLiteral("\t\t</visite>") + kCrLf + QStringLiteral("\t\t<complicanze/>") +
                            kCrLf + QStringLiteral("\t</tracciato>") + kCrLf;
    while (q.next()) {
        if (progress && (++done & 0xfff) == 0 && !progress(done)) {
            nextPatientNumber = firstNumber;
            return std::nullopt;
        }
        const QString id = q.value(0).toString();
        if (!any || id != current) {
            if (any)
                doc += closing;
            any = true;
            current = id;
            drug = q.value(13).toBool() ? QStringLiteral("SIN") : QStringLiteral("COU");
            doc +=
                QStringLiteral("\t<tracciato>") + kCrLf + centreLines + QStringLiteral("\t\t<anagrafica>") +
                kCrLf + element(3, "idpaz", QString::number(nextPatientNumber)) +
                element(3, "datanasc", isoDate(sqlDate(q.value(5)))) + QStringLiteral("\t\t\t<sesso>") +
                escaped(q.value(6).toString().trimmed()) + QStringLiteral("</sesso>") + kCrLf +
                element(3, "peso", positive(q.value(7))) + element(3, "altezza", positive(q.value(8))) +
                element(3, "iniziotao", isoDate(firstReading.value(id))) +
                element(3, "diagcode", diagnosisCode(q.value(9).toString())) +
                element(3, "rngterlow", single(q.value(10))) + element(3, "rngterhigh", single(q.value(11))) +
                element(3, "inrtarget", single(q.value(12))) + QStringLiteral("\t\t</anagrafica>") + kCrLf +
                QStringLiteral("\t\t<visite>") + kCrLf;
            nextPatientNumber += 101;
        }
        doc +=
            QStringLiteral("\t\t\t<visita>") + kCrLf + element(4, "datacontr", isoDate(sqlDate(q.value(1)))) +
            element(4, "inrcontr", rounded(q.value(2).toDouble())) + element(4, "farmaco", drug) +
            element(4, "dosesett", rounded(double(q.value(3).toFloat()))) +
            element(4, "datanext", isoDate(sqlDate(q.value(4)))) + QStringLiteral("\t\t\t</visita>") + kCrLf;
    }
    if (q.lastError().isValid())
        return fail();
    if (any)
        doc += closing;
    doc += QStringLiteral("</TAOData>") + kCrLf;
    return doc;
}

QByteArray encode(const QString &document)
{
    QByteArray out;
    out.reserve(document.size() + 2);
    const QString text = document + kCrLf;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int byte = CodePage1252::encode(c);
        if (byte >= 0) {
            out += char(byte);
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out += "&#x" + QByteArray::number(quint32(code), 16).toUpper() + ';';
    }
    return out;
}

QString fileName(const QDate &from)
{
    return QStringLiteral("Report") + QString::number(from.year()) + QStringLiteral(".xml");
}

std::optional<QList<CentrePatientLine>> patients(Database &archive, QString *error)
{
    QList<CentrePatientLine> lines;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT cognome, nome, res_num_2, res_nun_3, diagnosi FROM clienti "
                               "ORDER BY cognome, nome"))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    auto number = [](const QVariant &v) {
        return v.isNull() ? QString() : NumberFormat::generalDouble(v.toDouble(), QLatin1Char(','));
    };
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toString(), number(q.value(2)), number(q.value(3)),
                      q.value(4).toString()});
    return lines;
}

namespace {

QVariant boundDate(const Database &archive, const QDate &date)
{
    return archive.dialect().isPostgres() ? QVariant(date) : QVariant(date.toString(Qt::ISODate));
}

// The readings of the period with an INR, in the grid's order; `columns` and `more` (a
// further condition) complete the statement. On SQLite a scan in entry order filtered by
// date beats the date index and a sort of the whole period ("+" keeps the date index out).
QString periodReadings(const Database &archive, const QString &columns, const QString &more = {})
{
    const bool postgres = archive.dialect().isPostgres();
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM rilievi WHERE ") +
           (postgres ? QStringLiteral("data >= ? AND data <= ?") : QStringLiteral("+data >= ? AND +data <= ?")) +
           QStringLiteral(" AND valore IS NOT NULL") + more + QStringLiteral(" ORDER BY codice, data DESC");
}

CentreReadingLine readingLine(const QSqlQuery &q)
{
    return {q.value(0).toInt(), sqlDate(q.value(1)), q.value(2).toDouble(), q.value(3).toDouble(),
            sqlDate(q.value(4))};
}

} // namespace

std::optional<QList<CentreReadingLine>> readings(Database &archive, const QDate &from, const QDate &to,
                                                 QString *error, const std::function<bool(qint64 done)> &progress)
{
    QList<CentreReadingLine> lines;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    q.prepare(periodReadings(archive, QStringLiteral("codice, data, valore, dose_new, next_check")));
    q.addBindValue(boundDate(archive, from));
    q.addBindValue(boundDate(archive, to));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next()) {
        lines.append(readingLine(q));
        if (progress && (lines.size() & 0xfff) == 0 && !progress(lines.size()))
            return std::nullopt;
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return lines;
}

std::optional<QList<int>> readingCodes(Database &archive, const QDate &from, const QDate &to, QString *error,
                                       const std::function<bool(qint64 done)> &progress)
{
    QList<int> codes;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    q.prepare(periodReadings(archive, QStringLiteral("codice")));
    q.addBindValue(boundDate(archive, from));
    q.addBindValue(boundDate(archive, to));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next()) {
        codes.append(q.value(0).toInt());
        if (progress && (codes.size() & 0x3fff) == 0 && !progress(codes.size()))
            return std::nullopt;
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return codes;
}

std::optional<QList<CentreReadingLine>> readingsBetween(Database &archive, const QDate &from, const QDate &to,
                                                        int first, int last, QString *error)
{
    QList<CentreReadingLine> lines;
    QString failure;
    const bool ok = archive.select(periodReadings(archive, QStringLiteral("codice, data, valore, dose_new, next_check"),
                                                  QStringLiteral(" AND codice >= ? AND codice <= ?")),
                                   {boundDate(archive, from), boundDate(archive, to), first, last},
                                   [&lines](const QSqlQuery &q) { lines.append(readingLine(q)); }, &failure);
    if (!ok) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    return lines;
}

} // namespace CentreReport
