#pragma once

// What the files of the readings window share: its columns, commands and status labels.

#include <QString>

namespace rilievi {

enum Column { NumberColumn, DateColumn, InrColumn, BeforeColumn, NewColumn, CodiceColumn };
enum Command { UpdateCommand, DeleteCommand, InfoCommand, InsertCommand, ClearCommand };
enum StatusLabel {
    NameLabel,
    IndicationLabel,
    RangeLabel,
    CoverageLabel,
    AgeLabel,
    PeriodLabel,
    InrLabel,
    DoseLabel,
    AboveMaxLabel,
    InRangeLabel,
    TimeInRangeLabel
};

inline const QString cr = QStringLiteral("\r\n");

} // namespace rilievi
