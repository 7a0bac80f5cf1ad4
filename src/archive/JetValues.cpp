// How a Jet value becomes the value of Velk's column: each column's kind, single-precision
// numbers as the decimals typed, numbers stored as text, dates as ISO text.
#include "JetImport.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>

#include <charconv>
#include <cmath>

namespace {

enum class Kind { Text, Date, Boolean, Real, Integer };

Kind kindOf(const QString &table, const QString &column)
{
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        auto set = [&k](const char *table, std::initializer_list<const char *> columns, Kind kind) {
            for (const char *c : columns)
                k.insert(QString::fromLatin1(table) + QLatin1Char('.') + QString::fromLatin1(c), kind);
        };
        set("clienti", {"nascita", "data_avvio", "last_check"}, Kind::Date);
        set("clienti", {"mille_import", "ace", "res_log_1", "res_log_2", "res_log_3", "status"}, Kind::Boolean);
        set("clienti", {"min", "target", "max", "last_inr", "res_num_2", "res_nun_3"}, Kind::Real);
        set("rilievi", {"data", "next_check"}, Kind::Date);
        set("rilievi", {"res_log_1"}, Kind::Boolean);
        set("rilievi", {"valore", "dose_pre", "dose_new", "res_num_1"}, Kind::Real);
        set("rilievi", {"codice", "intervallo"}, Kind::Integer);
        set("eventi", {"data_evento"}, Kind::Date);
        set("eventi", {"rowid"}, Kind::Integer);
        set("messaggi", {"numero"}, Kind::Integer);
        set("messaggi", {"switch"}, Kind::Boolean);
        set("patologie", {"id"}, Kind::Integer);
        set("patologie", {"min", "target", "max"}, Kind::Real);
        set("modello", {"numero"}, Kind::Integer);
        set("modello", {"x0", "x1", "x2", "x3", "x4", "x5", "y0", "y1", "y2", "y3", "y4", "y5"}, Kind::Real);
        return k;
    }();
    return kinds.value(table + QLatin1Char('.') + column.toLower(), Kind::Text);
}

// A single-precision value as the decimal the doctor typed: 2.3f is 2.2999999523 as a
// double, and its shortest decimal form, 2.3, is what it stood for.
double decimalOf(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, int(end - text)).toDouble();
}

std::optional<double> numberFromText(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QVariant typedNull(Kind kind)
{
    switch (kind) {
    case Kind::Boolean:
    case Kind::Integer:
        return QVariant(QMetaType(QMetaType::LongLong));
    case Kind::Real:
        return QVariant(QMetaType(QMetaType::Double));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

} // namespace

bool JetImport::convert(const QVariant &value, const QString &table, const QString &column, QVariant *out)
{
    const Kind kind = kindOf(table, column);
    *out = typedNull(kind);
    if (!value.isValid() || value.isNull())
        return true;
    const int type = value.typeId();
    switch (kind) {
    case Kind::Date: {
        QDate day;
        if (type == QMetaType::QDateTime)
            day = value.toDateTime().toUTC().date();
        else if (type == QMetaType::QDate)
            day = value.toDate();
        else if (type == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            for (const char *format : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"})
                if (!day.isValid())
                    day = QDate::fromString(text.left(10), QString::fromLatin1(format));
        }
        if (!day.isValid())
            return false;
        *out = day.toString(Qt::ISODate);
        return true;
    }
    case Kind::Boolean:
        if (type == QMetaType::Bool || type == QMetaType::LongLong || type == QMetaType::Int ||
            type == QMetaType::Double || type == QMetaType::Float) {
            *out = qlonglong(value.toDouble() != 0 ? 1 : 0);
            return true;
        }
        if (type == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") ||
                t == QLatin1String("sì") || t == QLatin1String("si") || t == QLatin1String("yes")) {
                *out = qlonglong(1);
                return true;
            }
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")) {
                *out = qlonglong(0);
                return true;
            }
        }
        return false;
    case Kind::Real: {
        std::optional<double> v;
        if (type == QMetaType::Float)
            v = decimalOf(value.toFloat());
        else if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
            v = value.toDouble();
        else if (type == QMetaType::Bool)
            v = value.toBool() ? 1.0 : 0.0;
        else if (type == QMetaType::QString)
            v = numberFromText(value.toString());
        if (!v || !std::isfinite(*v))
            return false;
        *out = *v;
        return true;
    }
    case Kind::Integer: {
        std::optional<double> v;
        if (type == QMetaType::LongLong || type == QMetaType::Int) {
            *out = value.toLongLong();
            return true;
        }
        if (type == QMetaType::Float)
            v = decimalOf(value.toFloat());
        else if (type == QMetaType::Double)
            v = value.toDouble();
        else if (type == QMetaType::QString)
            v = numberFromText(value.toString());
        if (!v || !std::isfinite(*v) || std::trunc(*v) != *v)
            return false;
        *out = qlonglong(*v);
        return true;
    }
    case Kind::Text:
        if (type == QMetaType::QString)
            *out = value.toString();
        else if (type == QMetaType::Float)
            *out = QString::number(decimalOf(value.toFloat()), 'g', QLocale::FloatingPointShortest);
        else if (type == QMetaType::Double)
            *out = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (type == QMetaType::Bool)
            *out = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else if (type == QMetaType::QDateTime)
            *out = value.toDateTime().toString(Qt::ISODate).left(19);
        else
            *out = value.toString();
        return true;
    }
    return false;
}
