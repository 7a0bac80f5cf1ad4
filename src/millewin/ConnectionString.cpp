#include "ConnectionString.h"

#include <QList>
#include <QPair>
#include <functional>

namespace {

using Part = QPair<QString, QString>; // key as written, value without braces

// Splits "key=value;key={va;lue};…"; a value in braces may hold ";" and "}}".
QList<Part> parse(const QString &text)
{
    QList<Part> parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": kept as a key alone.
            const qsizetype end = semi < 0 ? n : semi;
            const QString key = text.mid(i, end - i).trimmed();
            if (!key.isEmpty())
                parts.append({key, QString()});
            i = end + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        QString value;
        if (j < n && text.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == QLatin1Char('}')) {
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            const qsizetype end = text.indexOf(QLatin1Char(';'), j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), j);
            value = text.mid(j, (end < 0 ? n : end) - j);
            i = end < 0 ? n : end + 1;
        }
        parts.append({key, value});
    }
    return parts;
}

bool isKey(const QString &key, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString valueOf(const QList<Part> &parts, std::initializer_list<const char *> names, bool *found = nullptr)
{
    for (const Part &p : parts) {
        if (isKey(p.first, names)) {
            if (found)
                *found = true;
            return p.second;
        }
    }
    if (found)
        *found = false;
    return {};
}

// An ODBC attribute value, in braces when it holds a character that would end it.
QString odbcValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

const std::initializer_list<const char *> kPasswordKeys = {"Password", "PWD"};

// Rewrites the password parts of `text` with `replace`, leaving the rest as written.
QString replacePassword(const QString &text, const std::function<QString(const QString &)> &replace)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Find the extent of one part, honouring braces.
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const qsizetype end = semi < 0 ? n : semi + 1;
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype j = eq + 1;
        if (j < n && text.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == QLatin1Char('}')) {
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('}')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        }
        semi = text.indexOf(QLatin1Char(';'), j);
        const qsizetype end = semi < 0 ? n : semi;
        const QString key = text.mid(i, eq - i);
        if (isKey(key.trimmed(), kPasswordKeys)) {
            const QList<Part> one = parse(text.mid(i, end - i));
            out += key + QLatin1Char('=') + replace(one.isEmpty() ? QString() : one.first().second);
        } else {
            out += text.mid(i, end - i);
        }
        if (semi >= 0)
            out += QLatin1Char(';');
        i = semi < 0 ? n : semi + 1;
    }
    return out;
}

} // namespace

namespace ConnectionString {

const QList<Mode> &modes()
{
    static const QList<Mode> list = {
        {QStringLiteral("Connessione ODBC mille"), QStringLiteral("mw_mode_mille"),
         QStringLiteral(
             "Provider=MSDASQL;Password=qix;Persist Security Info=True;User ID=dba;Data Source=mille"),
         QStringLiteral("Mille"),
         QStringLiteral("Programma settato per connettersi a db Mw Sybase v. 5 (obsoleto)")},
        {QStringLiteral("Connessione ODBC mille7"), QStringLiteral("mw_mode_mille7"),
         QStringLiteral(
             "Provider=MSDASQL;Password=qix;Persist Security Info=True;User ID=dba;Data Source=mille7"),
         QStringLiteral("Mille7"),
         QStringLiteral("Programma settato per connettersi a db Mw con Sybase v. 7")},
        {QStringLiteral("PostGres"), QStringLiteral("mw_mode_postgres"),
         QStringLiteral("DSN=MillePS;UID=dba;PWD=qix;"), QStringLiteral("MillePS"),
         QStringLiteral("Programma settato per connettersi a db Mw con PostGreSQL")},
    };
    return list;
}

QString fromAccount(const QString &userid, const QString &password)
{
    return QStringLiteral("Provider=MSDASQL;Password=") + password +
           QStringLiteral(";Persist Security Info=True;User ID=") + userid +
           QStringLiteral(";Data Source=mille");
}

QString toOdbc(const QString &connect)
{
    const QList<Part> parts = parse(connect);
    bool hasProvider = false;
    const QString provider = valueOf(parts, {"Provider"}, &hasProvider);
    if (!hasProvider || provider.trimmed().compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) != 0)
        return connect;
    QString out = QStringLiteral("DSN=") + odbcValue(valueOf(parts, {"Data Source", "DSN"}));
    bool found = false;
    const QString user = valueOf(parts, {"User ID", "UID"}, &found);
    if (found)
        out += QStringLiteral(";UID=") + odbcValue(user);
    const QString password = valueOf(parts, kPasswordKeys, &found);
    if (found)
        out += QStringLiteral(";PWD=") + odbcValue(password);
    return out + QLatin1Char(';');
}

QString qtDatabaseName(const QString &odbc)
{
    if (odbc.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        odbc.contains(QLatin1String("SERVER="), Qt::CaseInsensitive) ||
        odbc.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return odbc;
    const QList<Part> parts = parse(odbc);
    bool found = false;
    const QString dsn = valueOf(parts, {"DSN"}, &found);
    if (!found)
        return odbc;
    QString out = odbcValue(dsn);
    for (const Part &p : parts)
        if (!isKey(p.first, {"DSN"}))
            out += QLatin1Char(';') + p.first + QLatin1Char('=') + odbcValue(p.second);
    return out + QLatin1Char(';');
}

QString mask()
{
    return QStringLiteral("********");
}

QString masked(const QString &connect)
{
    return replacePassword(connect,
                           [](const QString &value) { return value.isEmpty() ? QString() : mask(); });
}

QString unmasked(const QString &typed, const QString &original)
{
    const QString password = valueOf(parse(original), kPasswordKeys);
    return replacePassword(
        typed, [&](const QString &value) { return value == mask() ? odbcValue(password) : value; });
}

QString password(const QString &connect)
{
    return valueOf(parse(connect), kPasswordKeys);
}

QString withoutPassword(const QString &connect)
{
    return replacePassword(connect, [](const QString &) { return QString(); });
}

QString withPassword(const QString &connect, const QString &password)
{
    return replacePassword(connect, [&](const QString &) { return odbcValue(password); });
}

bool hasPasswordPart(const QString &connect)
{
    bool found = false;
    valueOf(parse(connect), kPasswordKeys, &found);
    return found;
}

QString dataSource(const QString &connect)
{
    return valueOf(parse(connect), {"Data Source", "DSN"}).trimmed();
}

} // namespace ConnectionString
