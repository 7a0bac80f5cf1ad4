#pragma once

#include <QChar>
#include <QDate>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class CuePlayer;
class DiagnosticLog;
class Prompter;
class QWidget;
class Settings;

/// What the calculation windows use around them; every pointer may be missing (tests).
struct CalcWindowServices {
    Prompter *prompter = nullptr; ///< the windows' own messages
    CuePlayer *cues = nullptr;    ///< sound cues (the player knows whether sounds are on)
    const DiagnosticLog *log = nullptr;
    Settings *settings = nullptr; ///< where a closing window stores its placement
    const Clock *clock = nullptr;
    QChar decimalSeparator = QLatin1Char(',');
    std::optional<QFont> inputFont; ///< the configured font of the input boxes
    /// Opens a help page of the program ("calc_conf.htm"); by default the page of the
    /// "help" folder beside the program, when there is one.
    std::function<void(const QString &page)> openHelp;

    void cue(int n) const;
    void write(const QString &text) const;
    QDate today() const;
    void help(const QString &page) const;
    /// Stores where `window` stands under the section named after it.
    void savePlacement(const QWidget &window) const;
};
