#include "MillewinImport.h"

#include "MillewinConnection.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const QString kHead =
    QStringLiteral("SELECT p.codice, p.cognome, p.nome, p.sesso,dateformat(p.nascita,'DD-MM-YYYY')"
                   " as nascita, n.pa_drevoca,u.nomeuser as medico,p.codice_fiscale  FROM"
                   " nos_002 n JOIN pazienti p ON p.codice = n.codice"
                   " JOIN ut_story u on u.userid=p.userid");
const QString kOnList = QStringLiteral(" AND (n.pa_drevoca Is Null or n.pa_drevoca > today() )");
const QString kOrder = QStringLiteral(" ORDER BY p.cognome, p.nome");

QString column(const QSqlQuery &q, const char *name)
{
    const QVariant v = q.record().value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString();
}

QString dateText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

} // namespace

namespace MillewinImport {

std::optional<Statement> patientSearch(const QString &text)
{
    if (text.size() <= 2)
        return std::nullopt;
    // Millewin keeps names in capitals; the box shows them so.
    const QString t = text.trimmed().toUpper();
    auto like = [](const QString &head) { return QVariant(QString(head + QLatin1Char('%'))); };
    if (t.size() == 16)
        return Statement{kHead + QStringLiteral(" Where p.codice_fiscale=?"), {t}};
    const int blanks = int(t.count(QLatin1Char(' ')));
    if (blanks == 1) {
        const int at = int(t.indexOf(QLatin1Char(' ')));
        const QString surname = t.left(at + 1).trimmed();
        const QString name = t.mid(at + 1).trimmed();
        return Statement{
            kHead + QStringLiteral(" Where (p.cognome like ? and p.nome like ?) or (p.cognome like ?)") +
                kOnList + kOrder,
            {like(surname), like(name), like(t)}};
    }
    if (blanks >= 2) {
        const int at = int(t.lastIndexOf(QLatin1Char(' ')));
        return Statement{kHead + QStringLiteral(" Where (p.cognome like ? and p.nome like ?)") + kOnList +
                             kOrder,
                         {like(t.left(at)), like(t.mid(at + 1))}};
    }
    return Statement{kHead + QStringLiteral(" Where p.cognome like ? ") + kOrder, {like(t)}};
}

std::optional<QList<PatientRow>> searchPatients(MillewinConnection &connection, const QString &text,
                                                QString *error)
{
    const std::optional<Statement> s = patientSearch(text);
    if (!s)
        return QList<PatientRow>();
    auto q = connection.execute(s->sql, s->values, error);
    if (!q)
        return std::nullopt;
    QList<PatientRow> rows;
    while (q->next())
        rows.append({column(*q, "codice"), column(*q, "cognome"), column(*q, "nome"), column(*q, "sesso"),
                     column(*q, "nascita"), column(*q, "pa_drevoca"), column(*q, "medico"),
                     column(*q, "codice_fiscale")});
    return rows;
}

std::optional<QList<ProblemRow>> openProblems(MillewinConnection &connection, const QString &codice,
                                              QString *error)
{
    auto q = connection.execute(
        QStringLiteral(
            "select dateformat(data_open,'DD-MM-YYYY') as aperto,dateformat(time_last,'DD-MM-YYYY') as "
            "aggiornato,nome_pbl as definizione,pb_code from cart_pazpbl where codice = ? AND "
            "pb_status = 'A' and nome_pbl<>'' order by time_last desc"),
        {codice}, error);
    if (!q)
        return std::nullopt;
    QList<ProblemRow> rows;
    while (q->next())
        rows.append({column(*q, "aperto"), column(*q, "aggiornato"), column(*q, "definizione"),
                     column(*q, "pb_code")});
    return rows;
}

bool choosePatient(MillewinLink &link, const PatientRow &row)
{
    if (row.codice.size() < 20)
        return false;
    link.mille_codice = row.codice;
    link.surname = row.cognome;
    link.firstName = row.nome;
    link.sex = row.sesso;
    link.birthDate = QDate::fromString(row.nascita, QStringLiteral("dd-MM-yyyy"));
    link.fiscalCode = row.codice_fiscale;
    link.doctorName = row.medico;
    link.mille_pb_code.clear();
    link.problemName.clear();
    return true;
}

void chooseProblem(MillewinLink &link, const ProblemRow &row)
{
    link.mille_pb_code = row.pb_code;
    link.problemName = row.definizione;
}

QString confirmation(const MillewinLink &link)
{
    return QStringLiteral("assistito: ") + link.surname + QLatin1Char(' ') + link.firstName +
           QLatin1Char(' ') + kCrLf + QStringLiteral("data nascita:") +
           link.birthDate.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + kCrLf +
           QStringLiteral("problema: ") + link.problemName;
}

bool fetchAddress(MillewinConnection &connection, MillewinLink &link, QString *error, bool *found)
{
    if (found)
        *found = false;
    auto q = connection.execute(QStringLiteral("select * from nos_002 where codice=?"), {link.mille_codice},
                                error);
    if (!q)
        return false;
    if (!q->next())
        return true;
    if (found)
        *found = true;
    const QString street = column(*q, "pa_ind");
    const QString number = column(*q, "resid_civico");
    link.address = number.isEmpty() ? street : street + QLatin1Char(' ') + number;
    link.town = column(*q, "pa_cit");
    link.province = column(*q, "pa_pro");
    link.postCode = column(*q, "pa_cap");
    link.telephone = column(*q, "pa_tel");
    link.email = column(*q, "email");
    link.mille_userid = column(*q, "userid");
    return true;
}

bool fetchResults(MillewinConnection &connection, MillewinLink &link, const QString &inrNtCode,
                  QString *error)
{
    // The newest hundred: a long history keeps its latest results, shown oldest first.
    auto q =
        connection.execute(QStringLiteral("select distinct on (data_open) data_open, *   from cart_accert  "
                                          "where codice=? and ac_nt_code=? and ac_val<>'' "
                                          "order by data_open desc limit 100 "),
                           {link.mille_codice, inrNtCode}, error);
    if (!q)
        return false;
    QList<FetchedResult> results;
    while (q->next()) {
        const QVariant date = q->value(0);
        results.append({date.isNull() ? QDate() : date.toDate(),
                        column(*q, "ac_val").replace(QLatin1Char('.'), QLatin1Char(','))});
    }
    std::reverse(results.begin(), results.end());
    link.results = results;
    return true;
}

QList<ImportedReading> importable(const QList<FetchedResult> &results)
{
    QList<ImportedReading> out;
    for (const FetchedResult &r : results) {
        // Read as the digits stand, whatever the desktop's language.
        const double value = NumberFormat::parseOrZero(r.value.trimmed());
        if (value > 0 && r.date.isValid())
            out.append({r.date, value});
    }
    return out;
}

Offer offer(const QList<FetchedResult> &results, const QSet<QDate> &archivedDates)
{
    Offer o;
    for (const ImportedReading &r : importable(results)) {
        if (archivedDates.contains(r.date))
            ++o.skipped;
        else
            o.readings.append(r);
    }
    return o;
}

QString readingsQuestion(int count, int skipped)
{
    return QStringLiteral("Nel database di origine sono presenti  ") + QString::number(count) +
           QStringLiteral(" rilievi INR") + kCrLf +
           (skipped > 0
                ? QStringLiteral("(altri ") + QString::number(skipped) +
                      QStringLiteral(" sono già nell'archivio di Velk, con la stessa data, e non saranno "
                                     "importati)") +
                      kCrLf
                : QString()) +
           QStringLiteral("Si desidera importarli nell'archivio di Velk?");
}

QString nothingNewMessage(int skipped)
{
    return QStringLiteral("I rilievi INR del database di origine (") + QString::number(skipped) +
           QStringLiteral(") sono già tutti nell'archivio di Velk: nessun rilievo importato");
}

std::optional<QList<PatientProblem>> patientProblems(MillewinConnection &connection, const QString &codice,
                                                     ProblemSet set, QString *error)
{
    QString sql;
    switch (set) {
    case ProblemSet::OpenNamed:
        sql =
            QStringLiteral("select * from cart_pazpbl where codice = ? AND pb_status = 'A' AND nome_pbl<>'' "
                           "order by data_upd DESC");
        break;
    case ProblemSet::All:
        sql = QStringLiteral("select * from cart_pazpbl where codice = ? order by data_upd");
        break;
    case ProblemSet::Named:
        sql = QStringLiteral(
            "select * from cart_pazpbl where codice = ?  AND nome_pbl<>'' order by data_upd DESC");
        break;
    }
    auto q = connection.execute(sql, {codice}, error);
    if (!q)
        return std::nullopt;
    QList<PatientProblem> rows;
    while (q->next())
        rows.append({column(*q, "nome_pbl"), dateText(q->record().value(QStringLiteral("data_open"))),
                     dateText(q->record().value(QStringLiteral("data_upd"))), column(*q, "pb_code")});
    return rows;
}

std::optional<QList<LinkCandidate>> linkCandidates(MillewinConnection &connection, const QString &surname,
                                                   const QString &name, const QDate &birth,
                                                   const QString &sex, QString *error)
{
    auto q = connection.execute(
        QStringLiteral("select * from pazienti where cognome = ? and nome= ?  and nascita = ? and sesso= ? "),
        {surname, name, birth, sex}, error);
    if (!q)
        return std::nullopt;
    QList<LinkCandidate> rows;
    while (q->next())
        rows.append({q->value(0).toString(), q->value(5).toString(), column(*q, "codice_fiscale"),
                     dateText(q->record().value(QStringLiteral("nascita")))});
    return rows;
}

std::optional<LinkCandidate> chooseCandidate(const QList<LinkCandidate> &candidates, Prompter &prompter)
{
    if (candidates.isEmpty())
        return std::nullopt;
    if (candidates.size() == 1)
        return candidates.first();
    QString text =
        QStringLiteral("In Millewin più pazienti hanno stesso nome, data di nascita e sesso:") + kCrLf;
    for (int i = 0; i < candidates.size(); ++i) {
        const LinkCandidate &c = candidates.at(i);
        text += QString::number(i + 1) + QStringLiteral(") codice fiscale ") +
                (c.codice_fiscale.isEmpty() ? QStringLiteral("non indicato") : c.codice_fiscale) +
                QStringLiteral(" - medico ") + c.userid + kCrLf;
    }
    text += QStringLiteral("Numero del paziente da collegare:");
    for (;;) {
        const std::optional<QString> answer = prompter.input(text, QStringLiteral("collega paziente a mw"));
        if (!answer || answer->trimmed().isEmpty())
            return std::nullopt;
        bool ok = false;
        const int n = answer->trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= candidates.size())
            return candidates.at(n - 1);
        prompter.inform(QStringLiteral("Indicare un numero da 1 a ") + QString::number(candidates.size()));
    }
}

} // namespace MillewinImport
