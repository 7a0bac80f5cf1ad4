#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>

/// What a long piece of work sees of the doctor while it runs off the window's thread:
/// whether he asked to stop it, and where to say how far it has gone. The work reports;
/// the window reads the figures on its own timer, so a report costs no signal and a
/// work that reports often floods nothing.
///
/// Every member may be called from any thread.
class TaskControl {
public:
    /// The figures of the latest report.
    struct State {
        qint64 done = 0;
        qint64 total = 0; ///< 0: the end is not known
        QString text;     ///< what is being done, for the doctor ("lettura dei rilievi")
        bool stoppable = true;
    };

    TaskControl() = default;
    TaskControl(const TaskControl &) = delete;
    TaskControl &operator=(const TaskControl &) = delete;

    /// Says how far the work has gone; `text` replaces the previous one when not empty.
    void report(qint64 done, qint64 total = 0, const QString &text = {});
    /// The same, and whether to go on (false once a stop has been asked for).
    bool goOn(qint64 done, qint64 total = 0, const QString &text = {});
    /// A new phase of the work: its text, with the counts back to nothing.
    void phase(const QString &text);
    /// Whether the work can still be stopped without leaving anything half done. Past
    /// the point where the result is being put in place, the work says so: a stop asked
    /// for then is ignored and the window shows no stop button.
    void setStoppable(bool stoppable);
    /// The point past which the work puts its result in place: true, with the work no
    /// longer stoppable, unless a stop was asked for before (then false, and the work
    /// leaves everything as it was).
    bool passCommitPoint();

    /// Asks the work to stop: it ends at its next check, leaving nothing half done, and
    /// a statement it is running is interrupted.
    void stop();
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    State state() const;

    /// Interrupts what the work is waiting on (a database statement) when a stop comes.
    /// Set by the code that owns that thing, and taken away (`clearInterrupter`) before
    /// the thing is gone; runs under a lock, so it is never called on a thing destroyed.
    /// Returns a key for `clearInterrupter`.
    int addInterrupter(std::function<void()> interrupt);
    void clearInterrupter(int key);

    /// Told of every report, on the working thread (tests stop the work at a chosen point).
    void setObserver(std::function<void(const State &)> observer) { m_observer = std::move(observer); }

private:
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    State m_state;
    QList<std::pair<int, std::function<void()>>> m_interrupters;
    int m_nextKey = 1;
    std::function<void(const State &)> m_observer;
};

/// An interrupter kept for the length of a scope.
class ScopedInterrupter {
public:
    ScopedInterrupter(TaskControl *control, std::function<void()> interrupt)
        : m_control(control), m_key(control ? control->addInterrupter(std::move(interrupt)) : 0)
    {
    }
    ~ScopedInterrupter()
    {
        if (m_control)
            m_control->clearInterrupter(m_key);
    }
    ScopedInterrupter(const ScopedInterrupter &) = delete;
    ScopedInterrupter &operator=(const ScopedInterrupter &) = delete;

private:
    TaskControl *m_control;
    int m_key;
};
