#pragma once

#include <QString>
#include <QStringList>

class ArchiveDb;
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

} // namespace VelkWork
