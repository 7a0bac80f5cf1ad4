#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole test executable.
int main(int argc, char **argv)
{
    setTestEnvironment();
    // The web views of the report share their drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
