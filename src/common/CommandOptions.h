#pragma once

#include <QHash>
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
