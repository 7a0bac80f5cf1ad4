#pragma once

#include <QString>
#include <optional>

class MillewinConnection;
class Prompter;
class Settings;

/// The codes of the INR and prothrombin-time exams in the practice's Millewin (its own
/// catalogue codes and the national nomenclature's), kept per workstation, and the
/// look-ups in Millewin's exam catalogue `tab_acc` that help to find them.
namespace ExamCodes {

/// The codes the menu edits.
enum class Code {
    InrMw,     ///< "INR_MW_Code"
    InrNt,     ///< "INR_NT_Code"
    InrOrigin, ///< "INR_ORIGIN"
    TpMw,      ///< "TP_MWIN_Code"
};

/// Asks for a new value of `code` (starting from the stored one, or `inMemory` when
/// none is stored) and stores it; an empty answer or Cancel changes nothing. The NT code
/// and the origin catalogue take effect at once (`inMemory` takes the new value), the
/// others at the next start.
void modifica_codice(Code code, Settings &settings, Prompter &prompter, QString &inMemory);

/// "Ricerca codice": where the look-ups are.
void ricerca_codice(Prompter &prompter);

/// What a catalogue look-up searches.
enum class LookupBy { Description, MwCode, NtCode };

/// The look-up's title ("Ricerca per descrizione" …).
QString lookupTitle(LookupBy by);

/// Asks for a search text and lists the catalogue rows that hold it (in capitals), one
/// numbered line each. Nothing when the doctor gave up, nothing was found (he was told)
/// or the statement failed (he was told why).
std::optional<QString> cerca_codici(LookupBy by, MillewinConnection &connection, Prompter &prompter);

} // namespace ExamCodes
