#include "CsvTable.h"

namespace {

// The records of `text` and the line each starts on. `strict` refuses what a careful
// writer never makes (a quote left open or misplaced, text after a closing quote), with the
// line and the cause in `error`; otherwise such text is taken as it comes.
bool parseRecords(const QString &text, bool strict, QList<QStringList> &records, QList<int> &starts,
                  QString *error)
{
    auto fail = [error](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("riga %1: %2").arg(line).arg(why);
        return false;
    };
    QStringList record;
    QString field;
    int line = 1;
    int recordLine = 1;
    int quoteLine = 0;
    bool quoted = false; // inside a quoted field
    bool closed = false; // a quoted field has just closed: only a separator may follow
    bool any = false;    // the record holds something
    auto endField = [&] {
        record << field;
        field.clear();
        closed = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    closed = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty() || closed) {
                endField();
                records << record;
                starts << recordLine;
            }
            record.clear();
            any = false;
            ++line;
            recordLine = line;
        } else if (strict && closed) {
            return fail(line, QStringLiteral("testo dopo le virgolette di chiusura di un campo"));
        } else if (c == QLatin1Char('"')) {
            if (strict && !field.isEmpty())
                return fail(line, QStringLiteral("virgolette all'interno di un campo senza virgolette"));
            quoted = true;
            quoteLine = line;
            any = true;
        } else {
            field += c;
            any = true;
        }
    }
    if (strict && quoted)
        return fail(quoteLine, QStringLiteral("virgolette aperte e mai chiuse"));
    if (any || !field.isEmpty() || closed) {
        endField();
        records << record;
        starts << recordLine;
    }
    return true;
}

QString quote(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))
        && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString f = field;
    f.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + f + QLatin1Char('"');
}

} // namespace

CsvTable CsvTable::parse(const QString &text)
{
    CsvTable t;
    QList<QStringList> records;
    QList<int> starts;
    parseRecords(text, false, records, starts, nullptr);
    if (records.isEmpty())
        return t;
    t.columns = records.takeFirst();
    starts.removeFirst();
    t.rows = records;
    t.rowLines = starts;
    return t;
}

std::optional<CsvTable> CsvTable::parseStrict(const QString &text, QString *error)
{
    QList<QStringList> records;
    QList<int> starts;
    if (!parseRecords(text, true, records, starts, error))
        return std::nullopt;
    CsvTable t;
    if (records.isEmpty())
        return t;
    t.columns = records.takeFirst();
    starts.removeFirst();
    for (int r = 0; r < records.size(); ++r) {
        if (records[r].size() != t.columns.size()) {
            if (error)
                *error = QStringLiteral("riga %1: %2 campi invece di %3")
                             .arg(starts[r])
                             .arg(records[r].size())
                             .arg(t.columns.size());
            return std::nullopt;
        }
    }
    t.rows = records;
    t.rowLines = starts;
    return t;
}

QString CsvTable::toText() const
{
    QString out;
    auto line = [&out](const QStringList &fields) {
        QStringList q;
        for (const QString &f : fields)
            q << quote(f);
        out += q.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    line(columns);
    for (const QStringList &r : rows)
        line(r);
    return out;
}
