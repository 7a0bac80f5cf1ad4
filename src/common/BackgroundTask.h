#pragma once

#include "TaskControl.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTimer;

/// Runs one long piece of work at a time on a thread of its own, so that the window that
/// asked for it keeps repainting and answering. The work gets a `TaskControl` (progress,
/// stop) and opens whatever connection it needs on its own thread; it returns what the
/// window does with its result, which runs on the window's thread once the work has
/// ended. A window closed meanwhile stops the work and drops its result.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    /// The work; what it returns (possibly nothing) is its outcome.
    using Outcome = std::function<void()>;
    using Work = std::function<Outcome(TaskControl &control)>;

    explicit BackgroundTask(QObject *parent = nullptr);
    /// Stops the work, waits for its thread and drops its outcome.
    ~BackgroundTask() override;

    /// Starts `work`; false (and nothing started) while another runs. An outcome may start
    /// the next work.
    bool start(Work work);
    /// Starts `work` as soon as the running one, stopped now, has ended (its outcome is
    /// dropped); at once when none runs. The latest restart wins.
    void restart(Work work);
    /// Asks the running work to stop (see TaskControl::stop).
    void stop();
    /// Stops the work, waits for its thread to end and drops its outcome.
    void abandon();

    /// From `start` until the outcome has run.
    bool isRunning() const { return m_thread != nullptr || m_delivering; }
    /// The latest report of the running work (or of the last one).
    TaskControl::State state() const;
    /// True when the last work ended after a stop was asked for.
    bool wasStopped() const { return m_stopped; }

Q_SIGNALS:
    void started();
    /// Every tenth of a second while the work runs, with its latest report.
    void progressed(const TaskControl::State &state);
    /// After the outcome, unless the outcome started another work.
    void finished();

private:
    void ended();

    std::shared_ptr<TaskControl> m_control;
    QThread *m_thread = nullptr;
    QTimer *m_timer = nullptr;
    Outcome m_outcome; ///< written by the work's thread before it ends
    std::optional<Work> m_pending;
    bool m_delivering = false;
    bool m_stopped = false;
};
