#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ArchiveDb;
class Database;
namespace benchmark {
class State;
}

/// What Velk does in the benchmarks that run on either engine.
namespace VelkWork {

/// The letters typed, one to four ("M", "MA", ...): state.range(0) picks one.
const QStringList &typed();

/// The search as the main window runs it, filling the list model.
void search(benchmark::State &state, ArchiveDb &archive);
/// Loading a patient as the main window does: the row, the last reading, the coverage
/// over every reading, the open adverse events.
void load(benchmark::State &state, ArchiveDb &archive, const QString &id);
/// The therapy statistics of every active patient for `from` to `to`, as the window
/// computes them; the counter "patients" is their number.
void statistics(benchmark::State &state, Database &archive, const QDate &from, const QDate &to,
                const QDate &today);

} // namespace VelkWork
