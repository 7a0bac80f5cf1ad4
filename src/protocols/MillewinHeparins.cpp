#include "MillewinHeparins.h"

#include "MillewinState.h"

#include <QSqlQuery>
#include <QVariant>

MillewinHeparins::MillewinHeparins(MillewinState &state) : m_state(state)
{
}

bool MillewinHeparins::connected() const
{
    return m_state.mw_attivo && m_state.connection && m_state.connection->isOpen();
}

QList<HeparinProduct> MillewinHeparins::search(const QString &prefix, int limit, QString *error)
{
    if (!connected()) {
        if (error)
            *error = QStringLiteral("Millewin non collegato");
        return {};
    }
    // The product tables joined on the product code; the text typed goes as a bound value.
    // Only the low-molecular-weight heparins, the products the plan doses: unfractionated
    // heparin (B01AB01), antithrombin (B01AB02) and the heparinoids (B01AB09, B01AB11)
    // are not.
    const QString sql = QStringLiteral(
        "SELECT mn_v_prodotti.codice_atc,mn_v_prodotti.descr_alter,mn_v_prodotti.codice_prodotto, "
        "mn_v_prodotti.co_attivo,mn_v_prodotti.cod_mono,mn_v_prodotti.descrizione, "
        "mn_prodotti_fast.note_ssn, "
        "mn_prodotti_fast.classe,mn_prodotti_fast.euro_pz1,mn_prodotti_fast.prescriv FROM (mn_v_prodotti "
        "INNER JOIN  mn_prodotti_fast ON mn_v_prodotti.codice_prodotto = mn_prodotti_fast.codice_prodotto) "
        "WHERE (((mn_v_prodotti.descrizione) LIKE ?) AND mn_v_prodotti.codice_atc IN "
        "('B01AB04','B01AB05','B01AB06','B01AB07','B01AB08','B01AB10','B01AB12'))");
    const std::unique_ptr<QSqlQuery> q =
        m_state.connection->execute(sql, {QVariant(QString(prefix + QLatin1Char('%')))}, error);
    if (!q)
        return {};
    QList<HeparinProduct> found;
    while ((limit <= 0 || found.size() < limit) && q->next()) {
        HeparinProduct p;
        p.shortDescription = q->value(1).toString().trimmed();
        p.name = q->value(5).toString().trimmed();
        // The price may come as a number or as text with a point or a comma.
        const QVariant price = q->value(8);
        bool ok = false;
        const double value =
            price.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!price.isNull() && ok)
            p.price = value;
        found.append(p);
    }
    return found;
}
