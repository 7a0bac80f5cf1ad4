#include "BackgroundTask.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

bool waitEnd(const BackgroundTask &task)
{
    return QTest::qWaitFor([&task] { return !task.isRunning(); }, 10000);
}

} // namespace

TEST(BackgroundTask, TheWorkRunsOffTheCallersThreadAndItsOutcomeOnIt)
{
    BackgroundTask task;
    QThread *workThread = nullptr;
    QThread *outcomeThread = nullptr;
    int finished = 0;
    QObject::connect(&task, &BackgroundTask::finished, [&finished] { ++finished; });
    ASSERT_TRUE(task.start([&](TaskControl &control) -> BackgroundTask::Outcome {
        workThread = QThread::currentThread();
        control.report(3, 10, QStringLiteral("lettura"));
        return [&] { outcomeThread = QThread::currentThread(); };
    }));
    // One at a time.
    EXPECT_FALSE(task.start([](TaskControl &) { return BackgroundTask::Outcome(); }));
    ASSERT_TRUE(waitEnd(task));
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(outcomeThread, QThread::currentThread());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(task.state().done, 3);
    EXPECT_EQ(task.state().text, QStringLiteral("lettura"));
    EXPECT_FALSE(task.wasStopped());
}

TEST(BackgroundTask, AnOutcomeMayStartTheNextWork)
{
    BackgroundTask task;
    QStringList steps;
    int finished = 0;
    QObject::connect(&task, &BackgroundTask::finished, [&finished] { ++finished; });
    task.start([&](TaskControl &) -> BackgroundTask::Outcome {
        return [&] {
            steps << QStringLiteral("first");
            EXPECT_TRUE(task.start([&](TaskControl &) -> BackgroundTask::Outcome {
                return [&] { steps << QStringLiteral("second"); };
            }));
        };
    });
    ASSERT_TRUE(waitEnd(task));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(finished, 1); // once, at the end of the chain
}

TEST(BackgroundTask, AStoppedOrAbandonedWorkLeavesItsOutcomeUnrun)
{
    // A restart stops the running work and drops its outcome; the new one's runs.
    {
        BackgroundTask task;
        std::atomic<bool> release{false};
        QStringList outcomes;
        task.start([&](TaskControl &control) -> BackgroundTask::Outcome {
            while (!release && !control.stopRequested())
                QThread::msleep(1);
            return [&] { outcomes << QStringLiteral("old"); };
        });
        task.restart([&](TaskControl &) -> BackgroundTask::Outcome {
            return [&] { outcomes << QStringLiteral("new"); };
        });
        ASSERT_TRUE(waitEnd(task));
        EXPECT_EQ(outcomes, QStringList{QStringLiteral("new")});
    }
    // Abandoned (a window closed): stopped, waited for, nothing delivered.
    {
        bool delivered = false;
        bool sawStop = false;
        {
            BackgroundTask task;
            task.start([&](TaskControl &control) -> BackgroundTask::Outcome {
                while (!control.stopRequested())
                    QThread::msleep(1);
                sawStop = true;
                return [&] { delivered = true; };
            });
            task.abandon();
            EXPECT_FALSE(task.isRunning());
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(sawStop);
        EXPECT_FALSE(delivered);
    }
}

TEST(TaskControl, AStopReachesItsInterruptersUntilTheCommitPoint)
{
    TaskControl control;
    int interrupted = 0;
    {
        ScopedInterrupter scoped(&control, [&interrupted] { ++interrupted; });
        EXPECT_TRUE(control.goOn(1, 2));
        control.stop();
        EXPECT_EQ(interrupted, 1);
        EXPECT_FALSE(control.goOn(2, 2));
        EXPECT_FALSE(control.passCommitPoint());
    }
    control.stop();
    EXPECT_EQ(interrupted, 1); // gone with its scope

    // Past the commit point a stop is ignored: the work puts its result in place.
    TaskControl committing;
    EXPECT_TRUE(committing.passCommitPoint());
    EXPECT_FALSE(committing.state().stoppable);
    committing.stop();
    EXPECT_FALSE(committing.stopRequested());
}
