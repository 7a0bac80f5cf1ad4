/*
 * Thin wrappers that let the calculation windows use optional services. Each call checks its
 * pointer and does nothing when it is missing; today() falls back to the system date, and help()
 * falls back to the default help opener.
 */
#include "CalcWindowServices.h"
#include "HelpOpening.h"

#include "Clock.h"
#include "CuePlayer.h"
#include "DiagnosticLog.h"
#include "Paths.h"
#include "PlacementSaver.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void CalcWindowServices::cue(int n) const
{
    if (cues)
        cues->play(n);
}

void CalcWindowServices::write(const QString &text) const
{
    if (log)
        log->write(text);
}

QDate CalcWindowServices::today() const
{
    return clock ? clock->today() : QDate::currentDate();
}

void CalcWindowServices::help(const QString &page) const
{
    if (openHelp) {
        openHelp(page);
        return;
    }
    openHelpDocument(nullptr, page, prompter, log);
}

void CalcWindowServices::savePlacement(const QWidget &window) const
{
    if (settings)
        saveWindowPlacement(window, *settings);
}
