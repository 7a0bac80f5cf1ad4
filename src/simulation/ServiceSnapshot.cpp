#include "ServiceSnapshot.h"

#include "EngineFailure.h"
#include "ServiceDb.h"
#include "UserStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

std::shared_ptr<const ServiceSnapshot> ServiceSnapshot::read(const QString &path, QString *error)
{
    QString why;
    std::unique_ptr<ServiceDb> service =
        path.isEmpty() ? ServiceDb::create(QStringLiteral(":memory:"), &why) : ServiceDb::open(path, &why);
    std::shared_ptr<ServiceSnapshot> snapshot = service ? read(*service, &why) : nullptr;
    if (!snapshot) {
        if (error)
            *error = (path.isEmpty() ? QString() : path + QStringLiteral(": ")) + why;
        return nullptr;
    }
    snapshot->path = path;
    return snapshot;
}

std::shared_ptr<ServiceSnapshot> ServiceSnapshot::read(ServiceDb &service, QString *error)
{
    auto fail = [&](const QString &text) -> std::shared_ptr<ServiceSnapshot> {
        if (error)
            *error = text;
        return nullptr;
    };
    auto snapshot = std::make_shared<ServiceSnapshot>();
    snapshot->path = service.path();
    QString why;
    if (!snapshot->model.carica_modello(service.db(), &why))
        return fail(why);
    snapshot->config = EngineConfig::fromServiceDb(service, UserStore(service).firstName());
    for (const QString &table : DistributionTableSource::tableNames()) {
        QSqlQuery q(service.db());
        q.setForwardOnly(true);
        // The name is one of the sixteen known tables, never outside input.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY dose").arg(table)))
            return fail(table + QStringLiteral(": ") + q.lastError().text());
        QList<DistributionRow> rows;
        while (q.next()) {
            const QSqlRecord rec = q.record();
            DistributionRow row{rec.value(0).toDouble(), {}};
            for (int i = 1; i < rec.count(); ++i)
                row.days << rec.value(i).toString();
            rows << row;
        }
        snapshot->tables.insert(table, rows);
    }
    return snapshot;
}

std::optional<DistributionRow> SnapshotTables::firstAtLeast(const QString &table, double dose)
{
    const auto it = m_snapshot->tables.constFind(table);
    if (it == m_snapshot->tables.constEnd())
        throw EngineFailure(QStringLiteral("tabella di distribuzione sconosciuta: %1").arg(table));
    const auto row = std::lower_bound(it->cbegin(), it->cend(), dose,
                                      [](const DistributionRow &r, double d) { return r.dose < d; });
    if (row == it->cend())
        return std::nullopt;
    return *row;
}
