#pragma once

#include "MillewinDrugTable.h"

struct MillewinState;

/// Millewin's drug tables over the run's Millewin connection: the low-molecular-weight
/// heparins (ATC B01AB04-08, B01AB10, B01AB12) whose name begins with the text typed,
/// with their short description and price.
class MillewinHeparins : public MillewinDrugTable {
public:
    explicit MillewinHeparins(MillewinState &state);

    /// True while the connection opened at start-up is open.
    bool connected() const override;
    QList<HeparinProduct> search(const QString &prefix, int limit, QString *error = nullptr) override;

private:
    MillewinState &m_state;
};
