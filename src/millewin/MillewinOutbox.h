#pragma once

#include "PendingWriteBack.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

/// The write-backs waiting for Millewin, kept in the service database's table
/// `mw_outbox` in the order they were stored. No password is ever part of them.
class MillewinOutbox {
public:
    explicit MillewinOutbox(const QSqlDatabase &service) : m_db(service) {}

    /// Queues `entry` at the end; its number on success.
    std::optional<int> enqueue(const PendingWriteBack &entry, QString *error = nullptr);
    /// Every entry, the oldest first; nothing when the table cannot be read.
    std::optional<QList<PendingWriteBack>> pending(QString *error = nullptr) const;
    /// How many wait (0 when the table cannot be read).
    int count() const;
    /// Takes an entry out of the queue.
    bool remove(int numero, QString *error = nullptr);
    /// Keeps new row identifiers for an entry (drawn again after a clash).
    bool setRowIds(int numero, const QString &rowId1, const QString &rowId2, QString *error = nullptr);
    /// Notes a failed sending: one more attempt, and its reason.
    bool noteFailure(int numero, const QString &reason, QString *error = nullptr);

private:
    bool exec(const QString &sql, const QVariantList &values, QString *error);

    QSqlDatabase m_db;
};
