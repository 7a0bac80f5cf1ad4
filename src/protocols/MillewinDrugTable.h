#pragma once

#include "HeparinProduct.h"

#include <QList>
#include <QString>

/// Millewin's drug tables, searched for the low-molecular-weight heparins (ATC
/// B01AB04-08, B01AB10, B01AB12) while the Millewin connection is open. The surgery
/// window uses them instead of the local product table when `connected()` says so.
class MillewinDrugTable {
public:
    virtual ~MillewinDrugTable() = default;

    /// True while the Millewin database is connected.
    virtual bool connected() const = 0;
    /// The heparins whose name begins with `prefix` (a trailing "%" is a wildcard), at
    /// most `limit` of them. Empty, with the reason in `error`, when it cannot be read.
    virtual QList<HeparinProduct> search(const QString &prefix, int limit, QString *error = nullptr) = 0;
};

/// Velk without a Millewin connection: never connected, nothing found.
class MillewinNotConnected : public MillewinDrugTable {
public:
    bool connected() const override { return false; }
    QList<HeparinProduct> search(const QString &prefix, int limit, QString *error = nullptr) override;
};
