#pragma once

class HeparinCatalogue;
class MillewinDrugTable;
class Prompter;

/// "Aggiornamento prontuario" and "aggiorna tabella eparine": the doctor chooses an
/// update file, confirms it by its date, and the local heparin table is replaced by its
/// products in one go. True when the table was replaced.
bool aggiorna_eparine(Prompter &prompter, HeparinCatalogue &catalogue, const MillewinDrugTable &millewin);
