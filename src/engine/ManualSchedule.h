#pragma once

#include <QString>
#include <QStringList>

/// The first week the manual distribution window proposes: the first day codes of the
/// table row, after the suspension days. A first suspension day carries the vitamin-K
/// drops of the bleeding-risk code ("k2" for "A2" ...) or "n" without them; the others
/// are "n". The codes are joined by "|".
QString settimana_proposta(const QStringList &rowDays, int suspension_days, const QString &vitk_code);

/// Drops of vitamin K for a bleeding-risk code as the manual pattern writes them
/// ("k2", "k3", "k4", "k5", "k10"); empty for none.
QString vitkDropsCode(const QString &vitk_code);
