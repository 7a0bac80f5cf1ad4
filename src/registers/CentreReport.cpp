#include "CentreReport.h"

#include "CodePage1252.h"
#include "Database.h"
#include "NumberFormat.h"
#include "PgCursor.h"
#include "SqlDate.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <bit>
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

namespace {

// Appends "TABS<name>value</name>" CR LF, or the element's empty form without a value.
void appendOpening(QString &doc, int tabs, QLatin1String name)
{
    static const char kTabs[] = "\t\t\t\t\t\t\t\t";
    Q_ASSERT(tabs >= 0 && tabs < int(sizeof kTabs));
    doc.append(QLatin1String(kTabs, tabs));
    doc.append(QLatin1Char('<'));
    doc.append(name);
}

void appendClosing(QString &doc, QLatin1String name)
{
    doc.append(QLatin1String("</"));
    doc.append(name);
    doc.append(QLatin1String(">\r\n"));
}

void appendElement(QString &doc, int tabs, QLatin1String name, const QString &value)
{
    appendOpening(doc, tabs, name);
    if (value.isEmpty()) {
        doc.append(QLatin1String("/>\r\n"));
        return;
    }
    doc.append(QLatin1Char('>'));
    doc.append(value);
    appendClosing(doc, name);
}

// "YYYY-MM-DD", or nothing for no date.
void appendIsoDate(QString &doc, const QDate &date)
{
    if (!date.isValid())
        return;
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1000 || y > 9999) {
        doc.append(date.toString(Qt::ISODate));
        return;
    }
    const char text[] = {char('0' + y / 1000),
                         char('0' + y / 100 % 10),
                         char('0' + y / 10 % 10),
                         char('0' + y % 10),
                         '-',
                         char('0' + m / 10),
                         char('0' + m % 10),
                         '-',
                         char('0' + d / 10),
                         char('0' + d % 10)};
    doc.append(QLatin1String(text, int(sizeof text)));
}

void appendDateElement(QString &doc, int tabs, QLatin1String name, const QDate &date)
{
    if (!date.isValid()) {
        appendElement(doc, tabs, name, {});
        return;
    }
    // Written in place: no text of its own for each date.
    appendOpening(doc, tabs, name);
    doc.append(QLatin1Char('>'));
    appendIsoDate(doc, date);
    appendClosing(doc, name);
}

// A patient's block up to his number, and from after it to the opening of his visits:
// written once for the patient, whatever the number of his readings.
struct PatientBlock {
    QString afterNumber;
    QString drug;
};

} // namespace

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
    if (q.lastError().isValid())
        return fail();

    // Every patient's description, once: the readings below carry only their patient's id.
    QHash<QString, PatientBlock> patients;
    if (!q.exec(
            QStringLiteral("SELECT id, nascita, sesso, res_num_2, res_nun_3, diagnosi, min, max, target, ace "
                           "FROM clienti")))
        return fail();
    while (q.next()) {
        const QString id = q.value(0).toString();
        PatientBlock b;
        b.drug = q.value(9).toBool() ? QStringLiteral("SIN") : QStringLiteral("COU");
        QString &t = b.afterNumber;
        appendDateElement(t, 3, QLatin1String("datanasc"), sqlDate(q.value(1)));
        t += QStringLiteral("\t\t\t<sesso>") + escaped(q.value(2).toString().trimmed()) +
             QStringLiteral("</sesso>") + kCrLf;
        appendElement(t, 3, QLatin1String("peso"), positive(q.value(3)));
        appendElement(t, 3, QLatin1String("altezza"), positive(q.value(4)));
        appendDateElement(t, 3, QLatin1String("iniziotao"), firstReading.value(id));
        appendElement(t, 3, QLatin1String("diagcode"), diagnosisCode(q.value(5).toString()));
        appendElement(t, 3, QLatin1String("rngterlow"), single(q.value(6)));
        appendElement(t, 3, QLatin1String("rngterhigh"), single(q.value(7)));
        appendElement(t, 3, QLatin1String("inrtarget"), single(q.value(8)));
        t += QStringLiteral("\t\t</anagrafica>") + kCrLf + QStringLiteral("\t\t<visite>") + kCrLf;
        patients.insert(id, std::move(b));
    }
    if (q.lastError().isValid())
        return fail();

    const QString centreLines =
        element(2, "centro", escaped(input.centre.trimmed())) +
        (input.number.trimmed().isEmpty() ? QString()
                                          : element(2, "ncentro", escaped(input.number.trimmed()))) +
        element(2, "programma", escaped(input.software.trimmed()));
    const QString opening = QStringLiteral("\t<tracciato>") + kCrLf + centreLines +
                            QStringLiteral("\t\t<anagrafica>") + kCrLf + QStringLiteral("\t\t\t<idpaz>");

    QString doc = QStringLiteral("<?xml version = \"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>") +
                  kCrLf + QStringLiteral("<TAOData>") + kCrLf;
    // Every reading with an INR of the period, each patient's together, latest first. A
    // reading whose patient row is gone has nobody to describe and is left out.
    // On SQLite the period's terms are kept off the date index ("+"), so that the readings
    // come in the order of the (id, data, codice) index and only each patient's own rows
    // are sorted: the first rows arrive at once instead of after a sort of the whole year.
    QString current;
    bool any = false;
    const PatientBlock *patient = nullptr;
    const QString closing = QStringLiteral("\t\t</visite>") + kCrLf + QStringLiteral("\t\t<complicanze/>") +
                            kCrLf + QStringLiteral("\t</tracciato>") + kCrLf;
    // INRs and weekly doses take few distinct values: each is written out once.
    // Keyed by the value's bits, so that 0 and -0 keep texts of their own.
    QHash<quint64, QString> roundedTexts;
    auto roundedOnce = [&roundedTexts](double value) {
        const quint64 key = std::bit_cast<quint64>(value);
        const auto found = roundedTexts.constFind(key);
        if (found != roundedTexts.cend())
            return *found;
        const QString text = rounded(value);
        if (roundedTexts.size() < 4096)
            roundedTexts.insert(key, text);
        return text;
    };
    // One reading: false once the doctor stopped the report.
    auto visit = [&](const QString &id, const QDate &day, double inr, float dose, const QDate &next) {
        if (progress && (++done & 0xfff) == 0 && !progress(done))
            return false;
        if (!patient || id != current) {
            current = id;
            const auto found = patients.constFind(id);
            patient = found == patients.cend() ? nullptr : &*found;
            if (!patient)
                return true;
            if (any)
                doc += closing;
            any = true;
            doc += opening;
            doc += QString::number(nextPatientNumber);
            doc += QStringLiteral("</idpaz>") + kCrLf;
            doc += patient->afterNumber;
            nextPatientNumber += 101;
        }
        doc.append(QLatin1String("\t\t\t<visita>\r\n"));
        appendDateElement(doc, 4, QLatin1String("datacontr"), day);
        appendElement(doc, 4, QLatin1String("inrcontr"), roundedOnce(inr));
        appendElement(doc, 4, QLatin1String("farmaco"), patient->drug);
        appendElement(doc, 4, QLatin1String("dosesett"), roundedOnce(double(dose)));
        appendDateElement(doc, 4, QLatin1String("datanext"), next);
        doc.append(QLatin1String("\t\t\t</visita>\r\n"));
        return true;
    };
    auto stopped = [&] {
        nextPatientNumber = firstNumber;
        return std::nullopt;
    };
    const QString readings =
        QStringLiteral("SELECT id, data, valore, dose_new, next_check FROM rilievi WHERE ");
    const QString order = QStringLiteral(" AND valore IS NOT NULL ORDER BY id, data DESC, codice DESC");
    // PostgreSQL: straight through libpq, when the columns are the archive's own.
    bool read = false;
    if (postgres) {
        q.finish(); // the connection free for the cursor
        QString why;
        auto cursor = PgCursor::open(archive, readings + QStringLiteral("data >= $1 AND data <= $2") + order,
                                     {from.toString(), to.toString()}, &why);
        if (!cursor && !why.isEmpty()) {
            if (error)
                *error = why;
            return std::nullopt;
        }
        bool checked = false;
        while (cursor && cursor->next()) {
            if (!checked) {
                checked = true;
                // id text, data and next_check date, valore double, dose_new real.
                if ((cursor->type(0) != 25 && cursor->type(0) != 1043) || cursor->type(1) != 1082 ||
                    cursor->type(2) != 701 || cursor->type(3) != 700 || cursor->type(4) != 1082)
                    break;
                read = true;
            }
            if (!visit(cursor->text(0), cursor->date(1), cursor->number(2), float(cursor->number(3)),
                       cursor->date(4)))
                return stopped();
        }
        if (cursor && cursor->failed()) {
            if (error)
                *error = cursor->error();
            return std::nullopt;
        }
        read = read || (cursor && !checked);
    }
    if (!read) {
        // On SQLite the period's terms are kept off the date index ("+"), so that the
        // readings come in the order of the (id, data, codice) index and only each
        // patient's own rows are sorted: the first rows arrive at once instead of after a
        // sort of the whole year.
        const QString period = postgres ? QStringLiteral("data >= ? AND data <= ?")
                                        : QStringLiteral("+data >= ? AND +data <= ?");
        q.prepare(readings + period + order);
        bindPeriod();
        if (!q.exec())
            return fail();
        while (q.next())
            if (!visit(q.value(0).toString(), sqlDate(q.value(1)), q.value(2).toDouble(),
                       q.value(3).toFloat(), sqlDate(q.value(4))))
                return stopped();
        if (q.lastError().isValid())
            return fail();
    }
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
           (postgres ? QStringLiteral("data >= ? AND data <= ?")
                     : QStringLiteral("+data >= ? AND +data <= ?")) +
           QStringLiteral(" AND valore IS NOT NULL") + more + QStringLiteral(" ORDER BY codice, data DESC");
}

CentreReadingLine readingLine(const QSqlQuery &q)
{
    return {q.value(0).toInt(), sqlDate(q.value(1)), q.value(2).toDouble(), q.value(3).toDouble(),
            sqlDate(q.value(4))};
}

} // namespace

namespace {

// The period's readings with `columns`, each row turned into an item by `item`; `progress`
// told every `every` + 1 rows.
template <typename T, typename Item>
std::optional<QList<T>> readPeriod(Database &archive, const QDate &from, const QDate &to,
                                   const QString &columns, Item item, qsizetype every,
                                   const std::function<bool(qint64 done)> &progress, QString *error)
{
    QList<T> out;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    q.prepare(periodReadings(archive, columns));
    q.addBindValue(boundDate(archive, from));
    q.addBindValue(boundDate(archive, to));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next()) {
        out.append(item(q));
        if (progress && (out.size() & every) == 0 && !progress(out.size()))
            return std::nullopt;
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<QList<CentreReadingLine>> readings(Database &archive, const QDate &from, const QDate &to,
                                                 QString *error,
                                                 const std::function<bool(qint64 done)> &progress)
{
    return readPeriod<CentreReadingLine>(archive, from, to,
                                         QStringLiteral("codice, data, valore, dose_new, next_check"),
                                         readingLine, 0xfff, progress, error);
}

std::optional<QList<int>> readingCodes(Database &archive, const QDate &from, const QDate &to, QString *error,
                                       const std::function<bool(qint64 done)> &progress)
{
    return readPeriod<int>(
        archive, from, to, QStringLiteral("codice"), [](const QSqlQuery &q) { return q.value(0).toInt(); },
        0x3fff, progress, error);
}

std::optional<QList<CentreReadingLine>> readingsBetween(Database &archive, const QDate &from, const QDate &to,
                                                        int first, int last, QString *error)
{
    QList<CentreReadingLine> lines;
    QString failure;
    const bool ok = archive.select(
        periodReadings(archive, QStringLiteral("codice, data, valore, dose_new, next_check"),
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
