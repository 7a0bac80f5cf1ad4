#pragma once

class QApplication;

/// The desktop program from the command line to the end of the run: options, start-up,
/// the main window listing the active patients. With `quitWhenListed` it ends as soon
/// as the window is shown with its list (for measuring the start-up). Returns the exit
/// status.
int runVelk(QApplication &app, bool quitWhenListed = false);
