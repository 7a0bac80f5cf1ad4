/*
 * Reads and writes the snippet records through the service database, with entry 0 to 8 mapped onto
 * record FirstRecord plus the entry. It also holds the pure rules behind the font-size commands
 * and the save-before-opening question, so they can be checked without a window.
 */
#include "SnippetMenu.h"

#include "ServiceDb.h"

#include <QSqlError>
#include <algorithm>

QStringList SnippetMenu::titles() const
{
    QStringList list;
    for (int i = 0; i < Count; ++i) {
        const ConfigRecord r = m_service.record(FirstRecord + i);
        list << (r.found ? r.testo : QString());
    }
    return list;
}

QString SnippetMenu::text(int entry) const
{
    if (entry < 0 || entry >= Count)
        return {};
    const ConfigRecord r = m_service.record(FirstRecord + entry);
    return r.found ? r.descrizione : QString();
}

bool SnippetMenu::write(int entry, const QString &title, const QString &text, QString *error)
{
    if (entry < 0 || entry >= Count)
        return false;
    // The record is read first so that the fields not set here are written back as they were, and
    // the number is set in case the record was not found.
    ConfigRecord r = m_service.record(FirstRecord + entry);
    r.number = FirstRecord + entry;
    r.testo = title;
    r.descrizione = text;
    if (m_service.writeRecord(r))
        return true;
    if (error)
        *error = m_service.db().lastError().text();
    return false;
}

double SnippetMenu::enlarged(std::optional<double> size)
{
    return size.value_or(9.0) + 1.0;
}

double SnippetMenu::reduced(std::optional<double> size)
{
    // Examples: size 10 gives 9, size 2 is raised to 4 and gives 3, and no size counts as 9 and
    // gives 8.
    const double s = std::max(size.value_or(9.0), 4.0);
    return s - 1.0;
}

bool SnippetMenu::savesBeforeOpening(bool answeredYes, const QString &plainText, bool changed)
{
    return answeredYes && plainText.size() > 20 && changed;
}
