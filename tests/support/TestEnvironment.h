#pragma once

#include <QByteArray>
#include <QtGlobal>

// What every test process needs, whether ctest or a developer starts it: the windows
// offscreen, no sound, the web engine without its sandbox (tests may run as root) and
// the source folder for the shipped resources.
inline void setTestEnvironment()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    qputenv("VELK_NO_AUDIO", QByteArrayLiteral("1"));
    // The tests never touch the desktop's secret store.
    qputenv("VELK_NO_KEYRING", QByteArrayLiteral("1"));
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    if (!qEnvironmentVariableIsSet("VELK_SOURCE_DIR"))
        qputenv("VELK_SOURCE_DIR", QByteArray(VELK_SOURCE_DIR_DEFAULT));
}
