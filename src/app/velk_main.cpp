#include "VelkMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const std::optional<int> status = answerWithoutWindows(argc, argv))
        return *status;
    // The web views of the report share their drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return runVelk(app);
}
