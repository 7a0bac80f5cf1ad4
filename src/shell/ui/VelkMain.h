#pragma once

#include <optional>

class QApplication;

/// The desktop program from the command line to the end of the run: options, start-up,
/// the main window listing the active patients. With `quitWhenListed` it ends as soon
/// as the window is shown with its list (for measuring the start-up). Returns the exit
/// status.
int runVelk(QApplication &app, bool quitWhenListed = false);

/// The options that only print (--help, --version) and a command line that cannot be
/// read, answered without a window: without a display too. The exit status, or nothing
/// when the program is to start.
std::optional<int> answerWithoutWindows(int argc, char **argv);
