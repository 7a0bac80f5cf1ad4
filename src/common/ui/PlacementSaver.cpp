#include "PlacementSaver.h"

#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

void saveWindowPlacement(const QWidget &window, Settings &settings, const QString &section)
{
    const QRect g = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    const QSize screen = window.screen() ? window.screen()->size() : QSize(1024, 768);
    const int t = WindowPlacement::twipsPerPixel;
    const int state = window.isMaximized() ? 2 : (window.isMinimized() ? 1 : 0);
    WindowPlacement{g.x() * t, g.y() * t, g.width() * t, g.height() * t, state}
        .save(settings, section.isEmpty() ? window.objectName() : section, screen.width() * t,
              screen.height() * t);
}
