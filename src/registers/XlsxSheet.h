#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Spreadsheet export: a grid of texts written as an `.xlsx` workbook of one sheet, from
/// A1, every cell (and every column, so that typing in it later keeps text) in the text
/// format "@", as pasting the text into a sheet formatted as text gives.
namespace XlsxSheet {

/// Writes `rows` to `path`; an existing file is replaced only once the new one is
/// complete. False, with the reason in `error`, on failure (nothing is left behind).
bool write(const QString &path, const QList<QStringList> &rows, const QString &sheetName = {},
           QString *error = nullptr);

} // namespace XlsxSheet
