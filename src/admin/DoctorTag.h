#pragma once

class ArchiveDb;
class Prompter;

/// The hidden command of the password window (Shift+Ctrl+Alt+F9): forgets which
/// installation last saved each patient (`clienti.res_txt_1`), after a question.
namespace DoctorTag {

/// Asks, then empties the tag of every patient in one transaction. False when the
/// doctor said no or the archive refused (told).
bool clearAll(ArchiveDb &archive, Prompter &prompter);

} // namespace DoctorTag
