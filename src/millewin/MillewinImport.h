#pragma once

#include "MillewinLink.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

class MillewinConnection;
class Prompter;

/// Reading patients, their problems and their past INR results from Millewin: the
/// import window's searches, the link of an archived patient, the readings import.
namespace MillewinImport {

/// One statement with its values, bound in order.
struct Statement {
    QString sql;
    QVariantList values;
};

/// The patient search for the text of the search box: by tax code (16 characters), by
/// surname and first name (one blank; two or more: the last word is the first name), or
/// by surname; the text always goes in capitals. Nothing for a text of two characters
/// or less.
std::optional<Statement> patientSearch(const QString &text);

/// One row of the patient grid.
struct PatientRow {
    QString codice, cognome, nome, sesso, nascita, pa_drevoca, medico, codice_fiscale;
};
std::optional<QList<PatientRow>> searchPatients(MillewinConnection &connection, const QString &text,
                                                QString *error = nullptr);

/// One row of the import window's problem grid.
struct ProblemRow {
    QString aperto, aggiornato, definizione, pb_code;
};
/// The open problems of a patient, the last updated first.
std::optional<QList<ProblemRow>> openProblems(MillewinConnection &connection, const QString &codice,
                                              QString *error = nullptr);

/// Takes the patient of a grid row into the link; false for the heading row (a code
/// shorter than 20 characters): nobody is chosen.
bool choosePatient(MillewinLink &link, const PatientRow &row);
void chooseProblem(MillewinLink &link, const ProblemRow &row);

/// The IMPORTA confirmation's text.
QString confirmation(const MillewinLink &link);

/// Address, telephone, e-mail and the patient's doctor from `nos_002`; each column on its
/// own (null reads as empty). `found` says whether Millewin has the row at all: without
/// it the link's fields stay as they were.
bool fetchAddress(MillewinConnection &connection, MillewinLink &link, QString *error = nullptr,
                  bool *found = nullptr);

/// The newest 100 INR results of the patient (one per date), stored oldest first, each
/// with a decimal comma; they replace the earlier list.
bool fetchResults(MillewinConnection &connection, MillewinLink &link, const QString &inrNtCode,
                  QString *error = nullptr);

/// A result worth storing in the archive.
struct ImportedReading {
    QDate date;
    double inr = 0;
};
/// The results that become readings: a positive value (read exactly, with a point or a
/// comma) on a valid date; empty values count as 0.
QList<ImportedReading> importable(const QList<FetchedResult> &results);
/// What the readings import offers: the importable results on dates the archive has no
/// reading on, and how many importable ones it leaves out for that.
struct Offer {
    QList<ImportedReading> readings;
    int skipped = 0;
};
Offer offer(const QList<FetchedResult> &results, const QSet<QDate> &archivedDates);
/// The question that offers `count` readings (`skipped` others are in the archive already).
QString readingsQuestion(int count, int skipped = 0);
/// The message when every importable result is in the archive already.
QString nothingNewMessage(int skipped);

/// Which problems the patient window shows.
enum class ProblemSet {
    OpenNamed, ///< after an import: open problems with a name, the last updated first
    All,       ///< after a link: every problem, oldest update first
    Named,     ///< editing a linked patient: problems with a name, the last updated first
};
/// One row of the patient window's problem grid.
struct PatientProblem {
    QString nome_pbl, data_open, data_upd, pb_code;
};
std::optional<QList<PatientProblem>> patientProblems(MillewinConnection &connection, const QString &codice,
                                                     ProblemSet set, QString *error = nullptr);

/// A Millewin patient with the archived patient's name, birth date and sex.
struct LinkCandidate {
    QString codice; ///< the first column
    QString userid; ///< the sixth column
    QString codice_fiscale;
    QString nascita;
};
std::optional<QList<LinkCandidate>> linkCandidates(MillewinConnection &connection, const QString &surname,
                                                   const QString &name, const QDate &birth,
                                                   const QString &sex, QString *error = nullptr);
/// Of several homonyms, the one the doctor picks (by number); nothing when he gives up.
std::optional<LinkCandidate> chooseCandidate(const QList<LinkCandidate> &candidates, Prompter &prompter);

} // namespace MillewinImport
