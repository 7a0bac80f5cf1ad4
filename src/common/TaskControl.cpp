#include "TaskControl.h"

#include <QMutexLocker>

void TaskControl::report(qint64 done, qint64 total, const QString &text)
{
    State copy;
    {
        QMutexLocker lock(&m_mutex);
        m_state.done = done;
        m_state.total = total;
        if (!text.isEmpty())
            m_state.text = text;
        if (m_observer)
            copy = m_state;
    }
    if (m_observer)
        m_observer(copy);
}

bool TaskControl::goOn(qint64 done, qint64 total, const QString &text)
{
    report(done, total, text);
    return !stopRequested();
}

void TaskControl::phase(const QString &text)
{
    report(0, 0, text);
}

void TaskControl::setStoppable(bool stoppable)
{
    QMutexLocker lock(&m_mutex);
    m_state.stoppable = stoppable;
}

bool TaskControl::passCommitPoint()
{
    QMutexLocker lock(&m_mutex);
    if (m_stop.load(std::memory_order_relaxed))
        return false;
    m_state.stoppable = false;
    return true;
}

void TaskControl::stop()
{
    QMutexLocker lock(&m_mutex);
    if (!m_state.stoppable)
        return;
    m_stop.store(true, std::memory_order_relaxed);
    for (const auto &i : std::as_const(m_interrupters))
        i.second();
}

TaskControl::State TaskControl::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

int TaskControl::addInterrupter(std::function<void()> interrupt)
{
    QMutexLocker lock(&m_mutex);
    const int key = m_nextKey++;
    m_interrupters.append({key, std::move(interrupt)});
    // A stop that came before the thing to interrupt existed still reaches it.
    if (m_stop.load(std::memory_order_relaxed))
        m_interrupters.last().second();
    return key;
}

void TaskControl::clearInterrupter(int key)
{
    QMutexLocker lock(&m_mutex);
    m_interrupters.removeIf([key](const auto &i) { return i.first == key; });
}
