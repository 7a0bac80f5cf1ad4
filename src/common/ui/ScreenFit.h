#pragma once

#include <QObject>
#include <QRect>

class QApplication;
class QWidget;

/// Keeps every window of the program on the screen it opens on: a window larger than the
/// screen's free area (less the panels) is shrunk to it, a dialog opens centred on its
/// parent, and no window's frame lies past the area's edges. A window whose content cannot
/// shrink that far carries it in a scroll area of its own.
namespace ScreenFit {

/// The free area of the screen `window` opens on: its parent's screen, else the screen
/// the window already stands on, else the primary one.
QRect availableArea(const QWidget &window);

/// Shrinks and moves `window` (a top-level widget) into `area`, a dialog centred on its
/// parent first.
void fit(QWidget &window, const QRect &area);

/// Fits every top-level window of `app` each time it is shown.
void install(QApplication &app);

} // namespace ScreenFit
