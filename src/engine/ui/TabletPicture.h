#pragma once

#include <QIcon>

/// A small picture of a day's tablets: whole tablets as white discs, the last fraction
/// as a slice of one, a suspended day as an empty outline. `quarters` counts quarter
/// tablets (5 for one and a quarter).
QIcon tabletPicture(int quarters);
