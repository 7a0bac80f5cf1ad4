#pragma once

#include "TaskControl.h"

#include <QString>
#include <functional>

/// Runs a long piece of work to its end for a command that needs its result before going
/// on (a backup, then its message). The desktop program runs it off the window's thread
/// and shows its progress meanwhile, with a button to stop it; velk-cli and tests run it
/// where they are.
class WorkRunner {
public:
    virtual ~WorkRunner() = default;
    /// Runs `work`; `title` and `text` say what it is. Returns once the work has ended.
    /// The work must touch nothing of the window's thread: it gets its own connections.
    virtual void run(const QString &title, const QString &text,
                     const std::function<void(TaskControl &)> &work) = 0;
};

/// Runs the work on the calling thread.
class InlineWorkRunner : public WorkRunner {
public:
    void run(const QString &title, const QString &text,
             const std::function<void(TaskControl &)> &work) override;
    /// The control of the next run: tests stop a work at a chosen point through it.
    TaskControl &control() { return m_control; }

private:
    TaskControl m_control;
};
