#pragma once

#include <QString>
#include <QStringList>
#include <QList>

/// A small comma-separated table: the first line names the columns, fields with commas,
/// quotes or line breaks are written between double quotes ("" inside stands for ").
struct CsvTable {
    QStringList columns;
    QList<QStringList> rows;

    static CsvTable parse(const QString &text);
    QString toText() const;
};
