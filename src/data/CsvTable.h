#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <optional>

/// A small comma-separated table: the first line names the columns, fields with commas,
/// quotes or line breaks are written between double quotes ("" inside stands for ").
struct CsvTable {
    QStringList columns;
    QList<QStringList> rows;

    QList<int> rowLines; ///< the line each row starts on (the first line is 1)

    static CsvTable parse(const QString &text);
    /// As parse, for a file from outside: a quote left open, a quote inside an unquoted
    /// field, text after a closing quote or a row with a different number of fields than
    /// the first line is refused, with its line and the cause in `error` (Italian).
    static std::optional<CsvTable> parseStrict(const QString &text, QString *error = nullptr);
    QString toText() const;
};
