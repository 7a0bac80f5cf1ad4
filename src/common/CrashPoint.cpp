#include "CrashPoint.h"

#include <QByteArray>
#include <QtGlobal>
#include <csignal>
#include <cstdio>

void CrashPoint::reached(const char *name)
{
    static const QByteArray wanted = qgetenv("VELK_STOP_AT");
    if (wanted.isEmpty() || wanted != name)
        return;
    std::fprintf(stderr, "velk: fermato a %s\n", name);
    std::fflush(stderr);
    std::raise(SIGKILL);
}
