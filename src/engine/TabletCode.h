#pragma once

#include <QString>

/// How one day's tablets read in the report.
struct TabletText {
    QString text;         ///< plain form; empty for an unknown code
    QString labelledText; ///< the form written before the mg label (mostly `text`)
    QString label;        ///< "[5 mg]" ...; empty for a suspension
    QString picture;      ///< picture file of the HTML report; empty when none
    int labelTabs = 1;    ///< tabs between the text and the label

    bool known() const { return !text.isEmpty(); }
    /// The line text: plain, or with its mg label when the report has a dose column.
    QString line(bool doseColumn) const;
};

/// Which words describe the whole-mg acenocoumarol codes "0" to "16".
enum class AcenocoumarolTextSet {
    FourMgOnly, ///< the patient uses only 4 mg tablets
    Quarters,   ///< 4 mg tablets and their quarters
    OneMg,      ///< no quarter tablets: 1 mg tablets instead
};

/// The day codes of the distribution tables and of the manual distribution.
namespace TabletCode {

/// Warfarin letter ("n", "q", "m", "r", "u", "uq"/"qu", ...) or quarter-count ("0" to
/// "16") codes, 5 mg tablets.
TabletText warfarin(const QString &code);

/// The same letter codes (and "0" to "16") read for acenocoumarol, as the manual
/// distribution writes them: one letter unit is 1 mg.
TabletText acenocoumarolLetters(const QString &code);

/// Whole-mg codes "0" to "16" of the `tavola_ace_*` tables.
TabletText acenocoumarolMg(const QString &code, AcenocoumarolTextSet set);

/// Codes "0", "m", "u" of `ace_low_dose` (1 mg tablets).
TabletText lowDose(const QString &code);

/// Number of quarters (warfarin) or mg units a code stands for; -1 when unknown.
int units(const QString &code);

} // namespace TabletCode

/// The vitamin-K advice of a bleeding-risk code ("A2" -> "Konakion: 2 gocce "); empty
/// for "A1", for no code and for anything else.
QString vitkAdvice(const QString &vitkCode);
