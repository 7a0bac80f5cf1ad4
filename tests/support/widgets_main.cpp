#include "ScreenFit.h"
#include "TestEnvironment.h"
#include "WindowFitCheck.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <gtest/gtest.h>

namespace {

// The offscreen screen of the window tests: 1280x720, the smallest a practice uses.
void useSmallScreen()
{
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        return;
    const QString config = QDir::temp().filePath(QStringLiteral("velk-test-screen.json"));
    // Written aside and renamed: the test processes running side by side read it whole.
    QSaveFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens":[{"name":"prova","x":0,"y":0,"width":1280,"height":720,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        file.commit();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}

} // namespace

// One QApplication for the whole test executable.
int main(int argc, char **argv)
{
    setTestEnvironment();
    useSmallScreen();
    // The web views of the report share their drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The check looks after the program's own fitting: filters run newest first.
    app.installEventFilter(new WindowFitCheck(&app));
    ScreenFit::install(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
