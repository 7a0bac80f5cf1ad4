/*
 * Writes a grid of strings into a one-sheet xlsx workbook through libxlsxwriter, first under a
 * unique hidden name in the target's folder and then renamed onto the chosen path. Every used
 * column and every non-empty cell get the text number format "@", while empty cells are left
 * unwritten. Each failure path removes the temporary file and reports its reason through `fail`.
 */
#include "XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <xlsxwriter.h>

namespace XlsxSheet {

bool write(const QString &path, const QList<QStringList> &rows, const QString &sheetName, QString *error)
{
    // Stores the reason only when the caller passed an `error` pointer and always yields false, so
    // every failure path is a single return.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("la cartella non esiste: %1").arg(target.absolutePath()));
    // Written aside and moved into place: a failure never leaves half a workbook under
    // the chosen name, nor destroys the file it was meant to replace.
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".velk-%1.xlsx").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const QByteArray file = QFile::encodeName(temporary);
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter flushes each row as it goes, so rows must be written
    // in increasing order, which the loop below keeps.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    // The options hold only a pointer into `tmpdir`, which stays in scope until `workbook_close`.
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return fail(QStringLiteral("impossibile creare il file %1").arg(path));
    // Sheet names are capped at 31 characters in xlsx; an empty name gives "Foglio1".
    const QByteArray name = (sheetName.isEmpty() ? QStringLiteral("Foglio1") : sheetName.left(31)).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    // Starts at 1 so that an empty grid still formats column A; rows of 3 and 5 cells give 5, so
    // columns A to E get the text format.
    qsizetype columns = 1;
    for (const QStringList &r : rows)
        columns = std::max(columns, r.size());
    bool ok = sheet != nullptr;
    if (ok)
        ok = worksheet_set_column(sheet, 0, lxw_col_t(std::min<qsizetype>(columns, 16384) - 1), 12, text) ==
             LXW_NO_ERROR;
    for (qsizetype r = 0; ok && r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        for (qsizetype c = 0; ok && c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            const QByteArray value = cells.at(c).toUtf8();
            ok = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), value.constData(), text) ==
                 LXW_NO_ERROR;
        }
    }
    // The workbook is closed even after a failed write, so its resources are released; a close
    // error takes precedence in the message.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return fail(closed != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(closed))
                                           : QStringLiteral("scrittura del foglio non riuscita"));
    }
    // `QFile::rename` does not overwrite an existing file, so the old one is removed first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(temporary);
        return fail(QStringLiteral("impossibile sostituire il file %1").arg(path));
    }
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return fail(QStringLiteral("impossibile scrivere il file %1").arg(path));
    }
    return true;
}

} // namespace XlsxSheet
