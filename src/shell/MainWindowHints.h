#pragma once

#include <QString>
#include <optional>

/// What a hint of the main window's hint line depends on.
struct HintContext {
    bool patientLoaded = false;
    QString fullName;
    int listCount = 0;      ///< patients in the list `g1`
    QString text;           ///< the text of the control itself (input boxes)
    QString lastReportDate; ///< `Label7`
    bool acenocoumarol = false;
    QString coveragePercent; ///< `Label5`
    QString coverageDays[2]; ///< `Label3(0)` days at or above min, `Label3(1)` total days
};

/// The texts of the hint line `Label1(7)`, by the object name of the control.
namespace MainWindowHints {

/// The hint for the pointer over `control`. Nothing: the control has no hint and the
/// line stays as it is; an empty text empties the line.
std::optional<QString> pointing(const QString &control, const HintContext &context);

/// The hint when `control` takes the focus (nothing: the line stays as it is).
std::optional<QString> focus(const QString &control, const HintContext &context);

} // namespace MainWindowHints
