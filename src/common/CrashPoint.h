#pragma once

/// Named moments of the long writes (the first start, `velk-cli generate`) at which a
/// test can have the process die as a power cut or `kill -9` would: when $VELK_STOP_AT
/// names the moment, the process kills itself there with SIGKILL, so that the test
/// checks what the next start finds. Without the variable nothing happens.
namespace CrashPoint {

void reached(const char *name);

} // namespace CrashPoint
