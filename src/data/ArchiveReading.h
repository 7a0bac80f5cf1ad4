#pragma once

#include "BackgroundTask.h"
#include "TaskConnection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

/// The work of a window that reads the archive off its own thread: `read` runs on a
/// connection of its own to `location` (TaskConnection: one picture of the archive, a stop
/// interrupts the statement running) and what it found, or why it found nothing, goes to
/// `done` on the window's thread. A stopped reading gives no result.
template <typename Result>
BackgroundTask::Work
archiveReading(const QString &location,
               std::function<std::optional<Result>(Database &, TaskControl &, QString *error)> read,
               std::function<void(std::shared_ptr<Result> result, const QString &error, bool stopped)> done)
{
    return [location, read = std::move(read),
            done = std::move(done)](TaskControl &control) -> BackgroundTask::Outcome {
        QString error;
        std::shared_ptr<Result> result;
        if (auto connection = TaskConnection::openForReading(location, &control, &error)) {
            std::optional<Result> found = read(connection->database(), control, &error);
            if (found)
                result = std::make_shared<Result>(std::move(*found));
        }
        const bool stopped = control.stopRequested();
        if (stopped)
            result.reset();
        return [done, result, error, stopped] { done(result, error, stopped); };
    };
}
