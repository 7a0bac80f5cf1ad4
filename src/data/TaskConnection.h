#pragma once

#include <QString>
#include <memory>

class Database;
class TaskControl;

/// A connection of its own to an archive, for work that runs off the window's thread: it
/// is opened, used and closed on that thread (a Qt connection belongs to the thread that
/// opened it). Its reads are one transaction, so every query of the work sees the same
/// picture of the archive whatever others write meanwhile: on SQLite a deferred read
/// transaction on a second connection, on PostgreSQL a repeatable-read, read-only one.
/// A stop asked of `control` interrupts the statement running (SQLite's interrupt,
/// PostgreSQL's cancel request), so the work ends at once.
class TaskConnection {
public:
    ~TaskConnection();
    TaskConnection(const TaskConnection &) = delete;
    TaskConnection &operator=(const TaskConnection &) = delete;

    /// Opens `location` (a file path or a postgresql:// address) for reading. Nothing on
    /// failure, with the reason in `error`; an archive that lives only in the caller's own
    /// connection (":memory:") cannot be opened twice.
    static std::unique_ptr<TaskConnection> openForReading(const QString &location, TaskControl *control,
                                                          QString *error = nullptr);

    Database &database() { return *m_db; }

private:
    TaskConnection() = default;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<class ConnectionInterrupter> m_interrupter; ///< goes before the connection
};

/// Installs on an open SQLite or PostgreSQL connection an interrupter of `control` for
/// the life of the object: a stop interrupts the statement that connection runs, and on
/// SQLite any statement started after it.
class ConnectionInterrupter {
public:
    ConnectionInterrupter(Database &database, TaskControl *control);
    ~ConnectionInterrupter();
    ConnectionInterrupter(const ConnectionInterrupter &) = delete;
    ConnectionInterrupter &operator=(const ConnectionInterrupter &) = delete;

private:
    struct Cancel;
    std::unique_ptr<Cancel> m_cancel;
    TaskControl *m_control = nullptr;
    int m_key = 0;
};
