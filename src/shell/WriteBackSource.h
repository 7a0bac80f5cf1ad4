#pragma once

#include "MillewinWriteBack.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ArchiveDb;

/// What the write-back to Millewin sends for a stored reading, read back from the
/// archive: the reading's own INR, doses, dates and report, the reading before it, the
/// patient's range and link, and the coverage of his readings. Whatever document
/// composed the reading (a calculation, a surgery plan, a starting scheme), and whatever
/// the main window holds afterwards, the values are the stored ones.
namespace WriteBackSource {

/// The reading `codice` as the write-back needs it, stamped `now`; nothing (and why)
/// when it cannot be read.
std::optional<WriteBackReading> fromArchive(ArchiveDb &archive, int codice, const QDateTime &now,
                                            QString *error = nullptr);

/// The stability class of a swing of the INR (1 below 0.5, 2 up to 1, 3 above).
int stability(float lastInr, float previousInr);

} // namespace WriteBackSource
