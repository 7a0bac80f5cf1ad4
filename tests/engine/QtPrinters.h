#pragma once

// The printers of Qt values are the build's own, included in every test; this name
// stays for the engine tests that include it.
#include "../support/QtPrinters.h"
