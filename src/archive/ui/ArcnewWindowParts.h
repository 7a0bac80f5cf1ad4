#pragma once

// What the files of the patient window share: its boxes, its size and a few texts.

#include "WindowPlacement.h"

#include <QKeyEvent>
#include <QSize>
#include <QString>

namespace arcnew {

// The boxes of Text1 by index: caption, longest text, and whether letters become
// small (the e-mail) rather than capitals.
struct BoxSpec {
    const char *caption;
    int maxLength;
};
inline const BoxSpec kText1[11] = {
    {"cognome", 50},      {"nome", 50}, {"nascita (gg-mm-aaaa)", 10}, {"indirizzo-civico", 50},
    {"email", 50},        {"CAP", 5},   {"comune resid.", 50},        {"prov", 2},
    {"telef / cell", 25}, {"", 25},     {"codice fiscale", 16},
};
constexpr int kBirthBox = 2;
constexpr int kEmailBox = 4;
constexpr int kCapBox = 5;
constexpr int kTaxCodeBox = 10;

// The normal size of the window: 10890 x 8025 twips.
inline const QSize kNormalSize(10890 / WindowPlacement::twipsPerPixel, 8025 / WindowPlacement::twipsPerPixel);

inline bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

inline QString duplicateIdMessage()
{
    return QStringLiteral("E' già presente in archivio un record con questo identificativo, se si tratta "
                          "sicuramente di altro paziente, cambiate qualche carattere nel nome");
}

} // namespace arcnew
