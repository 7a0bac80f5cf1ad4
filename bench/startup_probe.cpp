// The desktop program, ended as soon as its main window is shown with the list of the
// active patients: what the start-up benchmark times as a whole process.

#include "VelkMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The web views of the report share their drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return runVelk(app, true);
}
