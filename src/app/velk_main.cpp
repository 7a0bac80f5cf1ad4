#include "ScreenFit.h"
#include "VelkMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const std::optional<int> status = answerWithoutWindows(argc, argv))
        return *status;
    // The web views of the report share their drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // No window opens past the edges of the doctor's screen.
    ScreenFit::install(app);
    return runVelk(app);
}
