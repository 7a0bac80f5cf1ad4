#pragma once

#include <QString>
#include <optional>

/// One low-molecular-weight heparin product as the product lists show it.
struct HeparinProduct {
    QString name;                ///< brand name with its strength ("nome brand", `descrizione`)
    QString shortDescription;    ///< "descrizione breve" (`descr_alter`)
    std::optional<double> price; ///< "prezzo" in euro (`euro_pz1`); none when unknown
    QString dosage;              ///< `posologia`, free text of the table
    /// `regime`: the injections a day the product information gives for this strength at
    /// therapeutic dose (1 or 2); none for a prophylactic strength or when not stated.
    std::optional<int> therapeuticRegimen;

    /// The units of one syringe, read from its name (`estrai_unita`); 0 when the name
    /// states none.
    int units() const;
    /// The chosen product as the window's product box and the plan write it: the short
    /// description, a blank, the units and "U".
    QString chosenText() const;
    /// True when the product information gives this strength once a day at therapeutic
    /// dose: two injections a day would double the dose.
    bool onceADayAtTherapeuticDose() const { return therapeuticRegimen == 1; }
};

/// The units of a product name: the first 5-character piece whose leading digits are
/// worth at least 10000, else the first 4-character piece worth at least 1000, else the
/// first 3-character piece worth at least 100; 0 when there is none. A number inside
/// brackets, or followed by "/ML", "U/ML" or "UI/ML", is the concentration of the
/// solution and never the units of one syringe.
int estrai_unita(const QString &name);
