#pragma once

#include <QString>
#include <optional>

/// One low-molecular-weight heparin product as the product lists show it.
struct HeparinProduct {
    QString name;                ///< brand name with its strength ("nome brand", `descrizione`)
    QString shortDescription;    ///< "descrizione breve" (`descr_alter`)
    std::optional<double> price; ///< "prezzo" in euro (`euro_pz1`); none when unknown
    QString dosage;              ///< `posologia`, free text of the table

    /// The units of the product, read from its name (`estrai_unita`); 0 when the name
    /// states none.
    int units() const;
    /// The chosen product as the window's product box and the plan write it: the short
    /// description, a blank, the units and "U".
    QString chosenText() const;
};

/// The units of a product name: the first 5-character piece whose leading digits are
/// worth at least 10000, else the first 4-character piece worth at least 1000, else the
/// first 3-character piece worth at least 100; 0 when there is none.
int estrai_unita(const QString &name);
