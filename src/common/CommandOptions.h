#pragma once

#include <QDate>
#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

/// The options of one velk-cli command as its command line gave them.
struct CommandOptions {
    QHash<QString, QString> values; ///< "--name VALUE" or "--name=VALUE"
    QSet<QString> flags;            ///< options without a value that were given
    QStringList positional;         ///< other words ("-" among them), in order

    bool has(const QString &option) const { return values.contains(option) || flags.contains(option); }
    QString value(const QString &option) const { return values.value(option); }
};

/// Reads a command line against the options a command knows: `valued` take a value, as the
/// next word or after "=", `flags` take none. An unknown option, a missing value, a value
/// given to a flag or an option given twice (it would quietly take one of the two values)
/// gives nothing, with the Italian reason in `error`. Words that are not options are kept
/// in `positional` when `positionalAllowed`, refused otherwise.
std::optional<CommandOptions> readCommandOptions(const QStringList &args, const QStringList &valued,
                                                 const QStringList &flags, bool positionalAllowed,
                                                 QString *error);

/// What the velk-cli commands share in reading their options and writing their output.
namespace CommandText {

/// A day written as YYYY-MM-DD and nothing else; invalid otherwise.
QDate strictDate(const QString &text);
/// Lines as a reader expects them: the documents end their lines in CR or CR LF; the
/// trailing line breaks go.
QString readable(QString text);
/// A single-precision value as JSON shows it: its shortest decimal form (2.4, not
/// 2.4000000953674316).
QJsonValue jsonNumber(float value);
/// A day as "YYYY-MM-DD", null when invalid.
QJsonValue jsonDate(const QDate &date);

} // namespace CommandText
