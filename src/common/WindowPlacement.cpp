#include "WindowPlacement.h"

#include "Settings.h"

WindowPlacement WindowPlacement::clamped(int screenWidth, int screenHeight) const
{
    WindowPlacement p = *this;
    if (p.top > screenHeight - 1000)
        p.top = screenHeight - 1000;
    if (p.left < 0)
        p.left = 0;
    if (p.left > screenWidth - 1500)
        p.left = screenWidth - 1500;
    return p;
}

void WindowPlacement::save(Settings &settings, const QString &window, int screenWidth,
                           int screenHeight) const
{
    const WindowPlacement p = clamped(screenWidth, screenHeight);
    settings.setValues(window, {{QStringLiteral("Left"), QString::number(p.left)},
                                {QStringLiteral("Top"), QString::number(p.top)},
                                {QStringLiteral("Width"), QString::number(p.width)},
                                {QStringLiteral("Height"), QString::number(p.height)},
                                {QStringLiteral("WindowState"), QString::number(p.state)}});
}
