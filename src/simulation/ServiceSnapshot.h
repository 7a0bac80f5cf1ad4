#pragma once

#include "DistributionTables.h"
#include "DoseModel.h"
#include "EngineConfig.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class ServiceDb;

/// What a calculation reads from a service database, read once: the model curves, the
/// configuration records and the sixteen distribution tables. Every thread of the
/// virtual clinic calculates from the same snapshot without touching the file.
struct ServiceSnapshot {
    QString path;  ///< the file read ("" for the factory service database)
    DoseModel model;
    EngineConfig config;
    QHash<QString, QList<DistributionRow>> tables; ///< by table name, rows by dose

    /// Reads the service database at `path` as `velk-cli calc --service` does (its
    /// schema brought up to date), or the factory one when `path` is empty. Nothing,
    /// with the reason, when it cannot be read.
    static std::shared_ptr<const ServiceSnapshot> read(const QString &path, QString *error = nullptr);
    /// The same from a service database already open (in the calling thread).
    static std::shared_ptr<ServiceSnapshot> read(ServiceDb &service, QString *error = nullptr);
};

/// The tables of a snapshot, looked up as the service database looks them up: the first
/// row by dose whose dose is at least the one asked.
class SnapshotTables : public DistributionTableSource {
public:
    explicit SnapshotTables(std::shared_ptr<const ServiceSnapshot> snapshot) : m_snapshot(std::move(snapshot)) {}
    std::optional<DistributionRow> firstAtLeast(const QString &table, double dose) override;

private:
    std::shared_ptr<const ServiceSnapshot> m_snapshot;
};
