#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole test executable.
int main(int argc, char **argv)
{
    setTestEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
