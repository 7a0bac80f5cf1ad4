#pragma once

#include <QString>

class Settings;

/// Where a window stood when it closed, in twips (1/1440 inch), and its state
/// (0 normal, 1 minimised, 2 maximised).
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int state = 0;

    /// Keeps a window reachable: not below the screen's last 1000 twips, not left of
    /// the screen, not right of its last 1500 twips.
    WindowPlacement clamped(int screenWidth, int screenHeight) const;

    /// Stores the clamped placement under the section named after the window.
    void save(Settings &settings, const QString &window, int screenWidth, int screenHeight) const;

    /// Twips per pixel at the usual 96 dots per inch.
    static constexpr int twipsPerPixel = 15;
};
