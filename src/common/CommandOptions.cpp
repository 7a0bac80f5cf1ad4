#include "CommandOptions.h"

#include <QRegularExpression>
#include <charconv>

std::optional<CommandOptions> readCommandOptions(const QStringList &args, const QStringList &valued,
                                                 const QStringList &flags, bool positionalAllowed,
                                                 QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<CommandOptions> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    CommandOptions options;
    for (int i = 0; i < args.size(); ++i) {
        QString word = args[i];
        QString value;
        bool hasValue = false;
        if (const int eq = word.indexOf(QLatin1Char('=')); word.startsWith(QLatin1String("--")) && eq > 0) {
            value = word.mid(eq + 1);
            word = word.left(eq);
            hasValue = true;
        }
        if (valued.contains(word) || flags.contains(word)) {
            if (options.has(word))
                return fail(QStringLiteral("opzione ripetuta: %1").arg(word));
        } else if (!word.startsWith(QLatin1String("--")) && positionalAllowed) {
            options.positional.append(args[i]);
            continue;
        } else {
            return fail(QStringLiteral("opzione sconosciuta: %1").arg(args[i]));
        }
        if (flags.contains(word)) {
            if (hasValue)
                return fail(QStringLiteral("l'opzione %1 non vuole un valore").arg(word));
            options.flags.insert(word);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("manca il valore di %1").arg(word));
            value = args[++i];
        }
        options.values.insert(word, value);
    }
    return options;
}

namespace CommandText {

QDate strictDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return form.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

QString readable(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QJsonValue jsonNumber(float value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QJsonValue(QByteArray(buf, int(res.ptr - buf)).toDouble());
}

QJsonValue jsonDate(const QDate &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

} // namespace CommandText
