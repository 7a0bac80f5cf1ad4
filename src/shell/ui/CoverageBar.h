#pragma once

#include <QChar>
#include <QString>

struct Coverage;
struct MainWindowUi;

/// The main window's coverage bar: the green part (`Shape1`), the red tail (`Shape3`),
/// the percentage (`Label5`) and the two day counts (`Label3(0)`, `Label3(1)`); the
/// bar's tooltip adds the time in therapeutic range.
namespace CoverageBar {

/// Draws the coverage of the patient in hand.
void draw(MainWindowUi &ui, const Coverage &coverage, QChar separator);

/// Empties the bar and its labels.
void clear(MainWindowUi &ui);

/// The tooltip of the bar: the caption, then the time in range by linear interpolation
/// (Rosendaal) with its days, when there are days to count.
QString tooltip(const Coverage &coverage, QChar separator);

} // namespace CoverageBar
