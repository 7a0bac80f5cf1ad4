#include "BackgroundTask.h"

#include <QThread>
#include <QTimer>
#include <cstdio>
#include <exception>

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent), m_control(std::make_shared<TaskControl>())
{
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { Q_EMIT progressed(m_control->state()); });
}

BackgroundTask::~BackgroundTask()
{
    abandon();
}

bool BackgroundTask::start(Work work)
{
    if (m_thread)
        return false;
    m_control = std::make_shared<TaskControl>();
    m_outcome = {};
    m_stopped = false;
    std::shared_ptr<TaskControl> control = m_control;
    m_thread = QThread::create([this, control, work = std::move(work)] {
        Outcome outcome;
        try {
            outcome = work(*control);
        } catch (const std::exception &e) {
            // The work's own failures come back in its outcome; this is a fault of ours.
            std::fprintf(stderr, "Velk: lavoro interrotto da un errore interno: %s\n", e.what());
        }
        m_outcome = std::move(outcome);
    });
    connect(m_thread, &QThread::finished, this, &BackgroundTask::ended, Qt::QueuedConnection);
    m_thread->start();
    m_timer->start();
    Q_EMIT started();
    return true;
}

void BackgroundTask::restart(Work work)
{
    if (!m_thread) {
        start(std::move(work));
        return;
    }
    m_pending = std::move(work);
    stop();
}

void BackgroundTask::stop()
{
    if (m_thread)
        m_control->stop();
}

void BackgroundTask::abandon()
{
    m_pending.reset();
    if (!m_thread)
        return;
    disconnect(m_thread, nullptr, this, nullptr);
    m_control->stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_outcome = {};
    m_timer->stop();
}

TaskControl::State BackgroundTask::state() const
{
    return m_control->state();
}

void BackgroundTask::ended()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_timer->stop();
    m_stopped = m_control->stopRequested();
    Outcome outcome = std::move(m_outcome);
    m_outcome = {};
    if (m_pending) {
        Work next = std::move(*m_pending);
        m_pending.reset();
        start(std::move(next));
        return;
    }
    Q_EMIT progressed(m_control->state());
    if (outcome) {
        // The outcome may ask the doctor something: the task counts as running until then.
        m_delivering = true;
        outcome();
        m_delivering = false;
    }
    if (!isRunning())
        Q_EMIT finished();
}
