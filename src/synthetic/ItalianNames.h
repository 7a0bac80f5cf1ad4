#pragma once

#include <QList>
#include <QString>

/// Made-up but plausible Italian personal data for synthetic archives.
namespace ItalianNames {

struct Town {
    const char *name;
    const char *province; ///< two-letter province
    const char *cap;
    const char *code; ///< the town's code in the tax code
};

/// Surnames, most frequent first.
const QList<QString> &surnames();
const QList<QString> &maleNames();
const QList<QString> &femaleNames();
const QList<Town> &towns();
const QList<QString> &streets();

} // namespace ItalianNames
