#pragma once

#include <QTest>

/// Waits, turning the event loop, until a window's long work has ended (its `busy()`
/// is false); false when it had not ended after `timeoutMs`.
template <typename Window> bool waitIdle(const Window &window, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&window] { return !window.busy(); }, timeoutMs);
}
