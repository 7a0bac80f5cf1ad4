#include "MillewinWriteBack.h"

#include "MillewinState.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kInrCode = QStringLiteral("2631");

// Empty text, never SQL null: Millewin reads these columns as text.
QString nonNull(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString text(const QSqlQuery &q, const char *column, const QString &ifNull = {})
{
    const QVariant v = q.record().value(QString::fromLatin1(column));
    return v.isNull() ? ifNull : v.toString();
}

/// True when `id` already names a row of `table` (or the lookup failed: draw again).
bool taken(MillewinConnection &connection, const QString &table, const QString &id)
{
    auto q = connection.execute(
        QStringLiteral("select count(*) from ") + table + QStringLiteral(" where rowid = ?"), {id});
    return !q || !q->next() || q->value(0).toLongLong() > 0;
}

/// Two distinct identifiers, neither present where it goes: the master's in both the exam
/// table and the diary (the diary row repeats it), the INR row's in the exam table.
bool drawIds(MillewinConnection &connection, const std::function<QString()> &draw, QString &id1, QString &id2,
             QString *error)
{
    constexpr int kTries = 50;
    for (int i = 0; i < kTries; ++i) {
        id1 = draw();
        if (!taken(connection, QStringLiteral("cart_accert"), id1) &&
            !taken(connection, QStringLiteral("cart_descriz"), id1))
            break;
        id1.clear();
    }
    for (int i = 0; i < kTries && !id1.isEmpty(); ++i) {
        id2 = draw();
        if (id2 != id1 && !taken(connection, QStringLiteral("cart_accert"), id2))
            return true;
    }
    *error = QStringLiteral("impossibile trovare un identificativo di riga libero");
    return false;
}

} // namespace

namespace MillewinWriteBack {

QString rowIdAlphabet()
{
    // Digits, sixteen signs ("+" twice; never a quote or a backslash), nineteen Latin-1
    // letters, and the letters without v and V.
    QString a = QStringLiteral("0123456789++!#$%&()*-./:;=") + QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒ");
    for (char c = 'a'; c <= 'z'; ++c)
        if (c != 'v')
            a += QLatin1Char(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        if (c != 'V')
            a += QLatin1Char(c);
    return a;
}

QString randomRowId()
{
    static const QString alphabet = rowIdAlphabet();
    QString id;
    for (int i = 0; i < 7; ++i)
        id += alphabet.at(int(QRandomGenerator::global()->bounded(quint32(alphabet.size()))));
    return id;
}

QString summary(const WriteBackReading &r)
{
    const QChar comma = QLatin1Char(',');
    return QStringLiteral("Gestione Terapia Anticoagulante") + kCrLf +
           QStringLiteral("Stima copertura terapeutica: ") +
           NumberFormat::pattern(r.coverage, QStringLiteral("##.#"), comma) + kCrLf +
           QStringLiteral("Ultimo INR: ") + NumberFormat::general(r.lastInr, QLatin1Char('.')) +
           QStringLiteral(" precedente:  ") + NumberFormat::general(r.previousInr, comma) + kCrLf +
           QStringLiteral("dose precedente: ") +
           NumberFormat::pattern(r.currentDose, QStringLiteral("##.##"), comma) + QStringLiteral(" nuova: ") +
           NumberFormat::general(r.newDose, comma) + QStringLiteral("  variazione: ") +
           NumberFormat::pattern(r.newDose - r.currentDose, QStringLiteral("##.0#"), comma) +
           QStringLiteral(" mg/sett") + kCrLf + QStringLiteral("controllo successivo proposto: ") +
           r.nextControl.toString(QStringLiteral("dd/MM/yyyy"));
}

QString normalRange(float min, float max)
{
    const QChar comma = QLatin1Char(',');
    return QLatin1Char('(') + NumberFormat::pattern(min, QStringLiteral("0.0"), comma) +
           QStringLiteral(" - ") + NumberFormat::pattern(max, QStringLiteral("0.0"), comma) +
           QLatin1Char(')');
}

QString outOfRange(bool inRange, int stability)
{
    if (inRange)
        return QStringLiteral("0");
    return stability == 3 ? QStringLiteral("2") : QStringLiteral("1");
}

QString statusBusy()
{
    return QStringLiteral("aggiornamento Millewin in corso. Attendere...");
}

QString statusDone()
{
    return QStringLiteral("aggiornamento eseguito");
}

QString statusUnlinked()
{
    return QStringLiteral("paziente non più presente in Millewin: collegamento rimosso, "
                          "i risultati non saranno più trascritti");
}

WriteBackResult aggiorna_millewin(MillewinState &mw, const WriteBackReading &r, const WriteBackOptions &o,
                                  Prompter &prompter, const std::function<void(const QString &)> &status)
{
    using Outcome = WriteBackResult::Outcome;
    WriteBackResult result;
    auto say = [&](const QString &t) {
        if (status)
            status(t);
    };
    if (!mw.mw_attivo || r.abandoned || !r.milleImport)
        return result;
    if (o.askFirst && prompter.ask({QStringLiteral("aggiornare la tabella accertamenti di Millewin?"),
                                    QStringLiteral("Velk"), PromptButtons::YesNo, PromptIcon::Question}) !=
                          PromptAnswer::Yes) {
        result.outcome = Outcome::Declined;
        return result;
    }
    if (!o.exams && !o.diary) {
        prompter.inform(
            QStringLiteral("occorre definire se aggiornare tabella degli accertamenti o il diario clinico") +
            kCrLf +
            QStringLiteral("Usare il menu Configurazione -> Allacciamento Mw -> Tabelle da Aggiornare"));
        result.outcome = Outcome::NothingChosen;
        return result;
    }
    say(statusBusy());

    MillewinConnection &c = *mw.connection;
    auto fail = [&](const QString &text, const QString &error) {
        result.outcome = Outcome::Failed;
        result.error = error;
        say(QString());
        prompter.inform(text + kCrLf + error, QStringLiteral("Velk"), PromptIcon::Critical);
        return result;
    };
    const QString readFailure = QStringLiteral("collegamento a database esterno non riuscito");
    QString error;
    if (!c.ensureOpen(&error))
        return fail(readFailure, error);

    auto patient = c.execute(QStringLiteral("select codice,userid from pazienti where codice = ?"),
                             {r.milleCodice}, &error);
    if (!patient)
        return fail(readFailure, error);
    if (!patient->next()) {
        result.outcome = Outcome::PatientGone;
        say(statusUnlinked());
        return result;
    }
    const QString codice = text(*patient, "codice");
    const QString userid = nonNull(text(*patient, "userid"));
    const QString problem = nonNull(r.milleProblemCode);
    patient.reset();

    auto catalogue =
        c.execute(QStringLiteral(
                      "select * from tab_acc where acc_nt_code=? OR rowid =? order by data_upd desc limit 1"),
                  {o.inrNtCode, o.tpMwinCode}, &error);
    if (!catalogue)
        return fail(readFailure, error);
    if (!catalogue->next()) {
        say(QString());
        prompter.inform(
            QStringLiteral("Problemi con il codice dell'accertamento INR (non trovato)") + kCrLf +
            QStringLiteral("Utilizzare il menù Configurazione -Z Allacciamento Mw -> Codici INR") + kCrLf +
            QStringLiteral("per ridefinire"));
        result.outcome = Outcome::NoCatalogueRow;
        return result;
    }
    if (o.diagnostic)
        prompter.ask({QStringLiteral("codice mw corrente INR=") + (o.inrMwCode ? *o.inrMwCode : QString()) +
                          kCrLf + QStringLiteral("codice NT corrente INR:") + o.inrNtCode,
                      QStringLiteral("modalità diagnostica ") + o.mode, PromptButtons::OkCancel,
                      PromptIcon::Information});
    const QString costo = text(*catalogue, "acc_costo", QStringLiteral("0.0"));
    const QString euro =
        text(*catalogue, "acc_euro", QStringLiteral("0.0")).replace(QLatin1Char(','), QLatin1Char('.'));
    const QString tipo = nonNull(text(*catalogue, "acc_tipo"));
    const QString descr = nonNull(text(*catalogue, "acc_descr"));
    const QString ntcode = nonNull(text(*catalogue, "acc_nt_code"));
    catalogue.reset();

    // The INR as the doctor's number, whatever the desktop's language: with a point for
    // the master row, with a comma for the INR row.
    const QString inrPoint = NumberFormat::general(r.lastInr, QLatin1Char('.'));
    const QString inrComma = NumberFormat::general(r.lastInr, QLatin1Char(','));
    const QString out = outOfRange(r.inRange, r.stability);
    const QString norma = normalRange(r.rangeMin, r.rangeMax);
    const QDate day = r.now.date();
    const QDateTime stamp = r.now.addMSecs(-r.now.time().msec());
    const QString hour = r.now.toString(QStringLiteral("HH:mm"));
    const QString sum = summary(r);

    const std::function<QString()> draw = o.drawRowId ? o.drawRowId : &randomRowId;
    QString id1, id2;
    if (!drawIds(c, draw, id1, id2, &error))
        return fail(QStringLiteral("tabella accertamenti non aggiornabile in questa versione di MilleWin®"),
                    error);

    // All the rows of one reading, or none.
    const QString insertFailure =
        QStringLiteral("tabella accertamenti non aggiornabile in questa versione di MilleWin®");
    if (!c.transaction(&error))
        return fail(insertFailure, error);
    auto run = [&](const QString &sql, const QVariantList &values) {
        return c.execute(sql, values, &error) != nullptr;
    };
    const QString columns =
        QStringLiteral("INSERT INTO cart_accert(codice,data_open,data_upd,time_last,ora,userid,"
                       "pb_code,ur_pb_id,ac_des,ac_val,ac_mem,ac_code,rowid,ac_tipo,ac_out,"
                       "ac_prezzo,euro,ac_nt_code,ac_norma,ac_prn");
    bool ok = true;
    if (o.exams) {
        ok =
            run(columns + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {codice, day,          stamp,   stamp, hour,
                 userid, problem,      problem, descr, inrPoint,
                 sum,    o.tpMwinCode, id1,     tipo,  out,
                 costo,  euro,         ntcode,  norma, QStringLiteral("N")}) &&
            run(columns + QStringLiteral(
                              ",stampato,rowid_master) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {codice,
                 day,
                 stamp,
                 stamp,
                 hour,
                 userid,
                 problem,
                 problem,
                 QStringLiteral("INR"),
                 inrComma,
                 nonNull({}),
                 kInrCode,
                 id2,
                 tipo,
                 out,
                 costo,
                 euro,
                 ntcode,
                 norma,
                 QStringLiteral("N"),
                 QStringLiteral("1"),
                 id1});
    }
    if (ok && o.diary) {
        const QString diary = (o.summary ? sum : r.reportText) + QLatin1Char(' ');
        ok = run(
            QStringLiteral("INSERT into cart_descriz (codice,data_open,data_upd,time_last,rowid,ora,userid,"
                           "pb_code,de_descr,de_flag,de_code) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            {codice, day, stamp, stamp, id1, hour, userid, problem, diary, nonNull({}), nonNull({})});
    }
    if (!ok || !c.commit(&error)) {
        c.rollback();
        return fail(insertFailure, error);
    }
    if (o.inrMwCode)
        *o.inrMwCode = kInrCode;
    result.outcome = Outcome::Written;
    result.rowId1 = id1;
    result.rowId2 = id2;
    say(statusDone());
    return result;
}

} // namespace MillewinWriteBack
