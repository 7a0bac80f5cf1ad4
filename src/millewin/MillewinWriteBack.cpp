#include "MillewinWriteBack.h"

#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "MillewinOutbox.h"
#include "MillewinState.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace {

using Outcome = WriteBackResult::Outcome;

const QString kCrLf = QStringLiteral("\r\n");
const QString kInrCode = QStringLiteral("2631");
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kQueueWhere = QStringLiteral("millewin:trascrivi_in_attesa");
const QString kWhere = QStringLiteral("start:aggiorna_millewin");
const QString kReadFailure = QStringLiteral("collegamento a database esterno non riuscito");
const QString kInsertFailure =
    QStringLiteral("tabella accertamenti non aggiornabile in questa versione di MilleWin®");
const QString kNoCatalogueRow =
    QStringLiteral("Problemi con il codice dell'accertamento INR (non trovato)") + kCrLf +
    QStringLiteral("Utilizzare il menù Configurazione -Z Allacciamento Mw -> Codici INR") + kCrLf +
    QStringLiteral("per ridefinire");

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

// A failed statement: Millewin away, or Millewin refusing it.
WriteBackResult failure(const MillewinConnection &c, const QString &headline, const QString &error)
{
    WriteBackResult r;
    r.outcome =
        c.lastFailure() == MillewinConnection::Failure::Unreachable ? Outcome::Unreachable : Outcome::Failed;
    r.headline = headline;
    r.error = error;
    return r;
}

QString draw(const MillewinWriteBack::DeliveryHooks &hooks)
{
    return hooks.drawRowId ? hooks.drawRowId() : MillewinWriteBack::randomRowId();
}

enum class IdState { Free, Ours, Taken, LookUpFailed };

// Whether the entry's row identifiers are free, carried by its own rows (an earlier
// sending reached Millewin) or taken by other rows.
IdState rowIdState(MillewinConnection &c, const PendingWriteBack &e, const QString &codice, QString *error)
{
    bool ours = false, taken = false;
    auto look = [&](const QString &sql, const QVariantList &ids) {
        auto q = c.execute(sql, ids, error);
        if (!q)
            return false;
        while (q->next()) {
            const bool same = q->value(0).toString() == codice &&
                              q->value(1).toDateTime().toString(kStamp) == e.stamp.toString(kStamp);
            (same ? ours : taken) = true;
        }
        return true;
    };
    if (e.exams &&
        !look(QStringLiteral("select codice, data_upd from cart_accert where rowid = ? or rowid = ?"),
              {e.rowId1, e.rowId2}))
        return IdState::LookUpFailed;
    if (e.diary &&
        !look(QStringLiteral("select codice, data_upd from cart_descriz where rowid = ?"), {e.rowId1}))
        return IdState::LookUpFailed;
    if (taken)
        return IdState::Taken;
    return ours ? IdState::Ours : IdState::Free;
}

QString describe(const PendingWriteBack &e)
{
    return QStringLiteral("rilievo ") + QString::number(e.readingCodice) + QStringLiteral(" del ") +
           e.day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", paziente Millewin ") +
           e.milleCodice;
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

QString statusWaiting()
{
    return QStringLiteral("Millewin non raggiungibile: il risultato verrà trascritto appena possibile");
}

QString statusHeld()
{
    return QStringLiteral("risultato non trascritto in Millewin: resta in attesa");
}

PendingWriteBack compose(const WriteBackReading &r, const WriteBackOptions &o)
{
    PendingWriteBack e;
    e.patientId = r.patientId;
    e.readingCodice = r.readingCodice;
    e.milleCodice = r.milleCodice;
    e.milleProblemCode = nonNull(r.milleProblemCode);
    e.exams = o.exams;
    e.diary = o.diary;
    e.stamp = r.now.addMSecs(-r.now.time().msec());
    e.queued = e.stamp;
    e.day = r.date.isValid() ? r.date : r.now.date();
    e.hour = r.now.toString(QStringLiteral("HH:mm"));
    // The INR as the doctor's number, whatever the desktop's language: with a point for
    // the master row, with a comma for the INR row.
    e.inrPoint = NumberFormat::general(r.lastInr, QLatin1Char('.'));
    e.inrComma = NumberFormat::general(r.lastInr, QLatin1Char(','));
    e.summary = summary(r);
    e.out = outOfRange(r.inRange, r.stability);
    e.norma = normalRange(r.rangeMin, r.rangeMax);
    e.diaryText = (o.summary ? e.summary : r.reportText) + QLatin1Char(' ');
    e.inrNtCode = o.inrNtCode;
    e.tpMwinCode = o.tpMwinCode;
    DeliveryHooks hooks;
    hooks.drawRowId = o.drawRowId;
    e.rowId1 = draw(hooks);
    do
        e.rowId2 = draw(hooks);
    while (e.rowId2 == e.rowId1);
    return e;
}

WriteBackResult deliver(MillewinConnection &c, PendingWriteBack &e, const DeliveryHooks &hooks)
{
    WriteBackResult result;
    QString error;
    if (!c.ensureOpen(&error)) {
        result.outcome = Outcome::Unreachable;
        result.headline = kReadFailure;
        result.error = error;
        return result;
    }
    auto patient = c.execute(QStringLiteral("select codice,userid from pazienti where codice = ?"),
                             {e.milleCodice}, &error);
    if (!patient)
        return failure(c, kReadFailure, error);
    if (!patient->next()) {
        result.outcome = Outcome::PatientGone;
        return result;
    }
    const QString codice = text(*patient, "codice");
    const QString userid = nonNull(text(*patient, "userid"));
    patient.reset();

    auto catalogue =
        c.execute(QStringLiteral(
                      "select * from tab_acc where acc_nt_code=? OR rowid =? order by data_upd desc limit 1"),
                  {e.inrNtCode, e.tpMwinCode}, &error);
    if (!catalogue)
        return failure(c, kReadFailure, error);
    if (!catalogue->next()) {
        result.outcome = Outcome::NoCatalogueRow;
        result.headline = kNoCatalogueRow;
        return result;
    }
    const QString costo = text(*catalogue, "acc_costo", QStringLiteral("0.0"));
    const QString euro =
        text(*catalogue, "acc_euro", QStringLiteral("0.0")).replace(QLatin1Char(','), QLatin1Char('.'));
    const QString tipo = nonNull(text(*catalogue, "acc_tipo"));
    const QString descr = nonNull(text(*catalogue, "acc_descr"));
    const QString ntcode = nonNull(text(*catalogue, "acc_nt_code"));
    catalogue.reset();

    // The row identifiers: free, already the rows of an earlier sending of this entry
    // (its commit reached Millewin, its end did not reach us), or another row's, when
    // they are drawn again. A look-up that fails ends the sending at once.
    constexpr int kDraws = 10;
    for (int i = 0;; ++i) {
        const IdState state = rowIdState(c, e, codice, &error);
        if (state == IdState::LookUpFailed)
            return failure(c, kInsertFailure,
                           QStringLiteral("verifica degli identificativi di riga non riuscita: ") + error);
        if (state == IdState::Ours) {
            result.outcome = Outcome::AlreadyWritten;
            result.rowId1 = e.rowId1;
            result.rowId2 = e.rowId2;
            return result;
        }
        if (state == IdState::Free)
            break;
        if (i == kDraws) {
            result.outcome = Outcome::Failed;
            result.headline = kInsertFailure;
            result.error = QStringLiteral("impossibile trovare un identificativo di riga libero");
            return result;
        }
        e.rowId1 = draw(hooks);
        do
            e.rowId2 = draw(hooks);
        while (e.rowId2 == e.rowId1);
        if (hooks.keepRowIds && !hooks.keepRowIds(e, &error)) {
            result.outcome = Outcome::Failed;
            result.headline = kInsertFailure;
            result.error = error;
            return result;
        }
    }
    if (hooks.beforeInsert)
        hooks.beforeInsert();

    // All the rows of one reading, or none.
    if (!c.transaction(&error))
        return failure(c, kInsertFailure, error);
    auto run = [&](const QString &sql, const QVariantList &values) {
        return c.execute(sql, values, &error) != nullptr;
    };
    const QString columns =
        QStringLiteral("INSERT INTO cart_accert(codice,data_open,data_upd,time_last,ora,userid,"
                       "pb_code,ur_pb_id,ac_des,ac_val,ac_mem,ac_code,rowid,ac_tipo,ac_out,"
                       "ac_prezzo,euro,ac_nt_code,ac_norma,ac_prn");
    const QString problem = nonNull(e.milleProblemCode);
    bool ok = true;
    if (e.exams) {
        ok =
            run(columns + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {codice,    e.day,        e.stamp,  e.stamp, e.hour,
                 userid,    problem,      problem,  descr,   e.inrPoint,
                 e.summary, e.tpMwinCode, e.rowId1, tipo,    e.out,
                 costo,     euro,         ntcode,   e.norma, QStringLiteral("N")}) &&
            run(columns + QStringLiteral(
                              ",stampato,rowid_master) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {codice,
                 e.day,
                 e.stamp,
                 e.stamp,
                 e.hour,
                 userid,
                 problem,
                 problem,
                 QStringLiteral("INR"),
                 e.inrComma,
                 nonNull({}),
                 kInrCode,
                 e.rowId2,
                 tipo,
                 e.out,
                 costo,
                 euro,
                 ntcode,
                 e.norma,
                 QStringLiteral("N"),
                 QStringLiteral("1"),
                 e.rowId1});
    }
    if (ok && e.diary) {
        ok = run(
            QStringLiteral("INSERT into cart_descriz (codice,data_open,data_upd,time_last,rowid,ora,userid,"
                           "pb_code,de_descr,de_flag,de_code) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            {codice, e.day, e.stamp, e.stamp, e.rowId1, e.hour, userid, problem, e.diaryText, nonNull({}),
             nonNull({})});
    }
    if (!ok) {
        WriteBackResult r = failure(c, kInsertFailure, error);
        c.rollback();
        return r;
    }
    if (!c.commit(&error))
        return failure(c, kInsertFailure, error);
    result.outcome = Outcome::Written;
    result.rowId1 = e.rowId1;
    result.rowId2 = e.rowId2;
    return result;
}

SendReport
trascrivi_in_attesa(MillewinConnection &c, MillewinOutbox &outbox, const DiagnosticLog *log,
                    const DeliveryHooks &hooks, int skipLog,
                    const std::function<void(const PendingWriteBack &, const WriteBackResult &)> &each)
{
    SendReport report;
    QString error;
    const std::optional<QList<PendingWriteBack>> entries = outbox.pending(&error);
    if (!entries) {
        report.read = false;
        report.reason = error;
        FailureReport::trace(log, kQueueWhere,
                             QStringLiteral("coda dei risultati per Millewin non leggibile: ") + error);
        return report;
    }
    auto trace = [&](const PendingWriteBack &e, const QString &text) {
        if (e.numero != skipLog)
            FailureReport::trace(log, kQueueWhere, text);
    };
    auto note = [&](const PendingWriteBack &e, const QString &text) {
        if (e.numero != skipLog && log)
            log->write(QStringLiteral(">[") + kQueueWhere + QStringLiteral("]") + text);
    };
    QSet<QString> held;                     // patients with an earlier result that did not get through
    std::optional<WriteBackResult> stopped; // what stopped the sending, for the rest
    for (PendingWriteBack e : *entries) {
        WriteBackResult r;
        if (stopped) {
            r = *stopped;
            r.dropped.clear();
        } else if (held.contains(e.milleCodice)) {
            r.outcome = Outcome::Held;
            r.error = QStringLiteral("un risultato precedente dello stesso paziente è ancora in attesa");
        } else {
            DeliveryHooks h = hooks;
            h.keepRowIds = [&outbox](const PendingWriteBack &entry, QString *why) {
                return outbox.setRowIds(entry.numero, entry.rowId1, entry.rowId2, why);
            };
            if (e.numero != skipLog)
                h.beforeInsert = {};
            r = deliver(c, e, h);
            switch (r.outcome) {
            case Outcome::Written:
            case Outcome::AlreadyWritten:
                ++report.written;
                note(e, (r.outcome == Outcome::Written
                             ? QStringLiteral("risultato in attesa trascritto in Millewin: ")
                             : QStringLiteral("risultato già presente in Millewin, "
                                              "tolto dalla coda: ")) +
                            describe(e));
                if (!outbox.remove(e.numero, &error))
                    // Sent all the same: the next sending finds its rows and takes it out.
                    FailureReport::trace(log, kQueueWhere,
                                         QStringLiteral("risultato trascritto ma non tolto dalla coda (") +
                                             describe(e) + QStringLiteral("): ") + error);
                break;
            case Outcome::PatientGone:
                report.dropped.append(e);
                FailureReport::trace(log, kQueueWhere,
                                     QStringLiteral("paziente non più presente in Millewin: risultato tolto "
                                                    "dalla coda senza trascriverlo (") +
                                         describe(e) + QLatin1Char(')'));
                outbox.remove(e.numero);
                break;
            case Outcome::Unreachable:
            case Outcome::NoCatalogueRow:
                // Every later result would meet the same.
                stopped = r;
                [[fallthrough]];
            default:
                report.reason = r.error.isEmpty() ? r.headline : r.error;
                if (r.outcome != Outcome::Unreachable)
                    ++report.failed;
                report.unreachable = report.unreachable || r.outcome == Outcome::Unreachable;
                held.insert(e.milleCodice);
                outbox.noteFailure(e.numero, FailureReport::oneLine(report.reason));
                trace(e, QStringLiteral(
                             "trascrizione in Millewin non riuscita, il risultato resta in attesa (") +
                             describe(e) + QStringLiteral("): ") + FailureReport::oneLine(report.reason));
                break;
            }
        }
        if (each)
            each(e, r);
    }
    report.remaining = outbox.count();
    return report;
}

WriteBackResult aggiorna_millewin(MillewinState &mw, MillewinOutbox *outbox, const WriteBackReading &r,
                                  const WriteBackOptions &o, Prompter &prompter,
                                  const std::function<void(const QString &)> &status,
                                  const DiagnosticLog *log)
{
    WriteBackResult result;
    auto say = [&](const QString &t) {
        if (status)
            status(t);
    };
    if (r.abandoned || !r.milleImport)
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

    PendingWriteBack entry = compose(r, o);
    QString error;
    if (outbox) {
        if (const std::optional<int> numero = outbox->enqueue(entry, &error)) {
            entry.numero = *numero;
        } else {
            // Sent straight away all the same; only waiting is impossible.
            FailureReport::trace(log, kWhere,
                                 QStringLiteral("coda dei risultati per Millewin non scrivibile: ") + error);
            outbox = nullptr;
        }
    }
    auto waiting = [&] { return outbox ? outbox->count() : 0; };

    if (!mw.mw_attivo) {
        // No connection in this run: the result waits for the next start (or the command).
        result.outcome = outbox ? Outcome::Unreachable : Outcome::Failed;
        result.error = QStringLiteral("collegamento a Millewin non aperto all'avvio");
        FailureReport::trace(log, kWhere,
                             (outbox ? QStringLiteral("risultato in attesa per Millewin (")
                                     : QStringLiteral("risultato non trascritto in Millewin (")) +
                                 describe(entry) + QStringLiteral("): ") + result.error);
        result.waiting = waiting();
        say(outbox ? statusWaiting() : QString());
        return result;
    }

    say(statusBusy());
    DeliveryHooks hooks;
    hooks.drawRowId = o.drawRowId;
    hooks.beforeInsert = [&] {
        if (o.diagnostic)
            prompter.ask({QStringLiteral("codice mw corrente INR=") +
                              (o.inrMwCode ? *o.inrMwCode : QString()) + kCrLf +
                              QStringLiteral("codice NT corrente INR:") + o.inrNtCode,
                          QStringLiteral("modalità diagnostica ") + o.mode, PromptButtons::OkCancel,
                          PromptIcon::Information});
    };
    if (outbox) {
        const SendReport sent =
            trascrivi_in_attesa(*mw.connection, *outbox, log, hooks, entry.numero,
                                [&](const PendingWriteBack &e, const WriteBackResult &one) {
                                    if (e.numero == entry.numero)
                                        result = one;
                                });
        result.dropped = sent.dropped;
        result.waiting = sent.remaining;
        if (!sent.read) {
            result.outcome = Outcome::Unreachable;
            result.error = sent.reason;
        }
    } else {
        result = deliver(*mw.connection, entry, hooks);
        if (result.outcome == Outcome::PatientGone)
            result.dropped.append(entry);
    }

    switch (result.outcome) {
    case Outcome::Written:
    case Outcome::AlreadyWritten:
        if (o.inrMwCode)
            *o.inrMwCode = kInrCode;
        say(statusDone());
        break;
    case Outcome::PatientGone:
        say(statusUnlinked());
        break;
    case Outcome::Unreachable:
        FailureReport::trace(log, kWhere,
                             QStringLiteral("risultato in attesa per Millewin, non raggiungibile (") +
                                 describe(entry) + QStringLiteral("): ") +
                                 FailureReport::oneLine(result.error));
        say(outbox ? statusWaiting() : QString());
        break;
    case Outcome::Held:
        FailureReport::trace(log, kWhere,
                             QStringLiteral("risultato in attesa per Millewin (") + describe(entry) +
                                 QStringLiteral("): ") + result.error);
        say(statusHeld());
        break;
    default: {
        say(outbox ? statusHeld() : QString());
        const QString text = result.outcome == Outcome::NoCatalogueRow
                                 ? result.headline
                                 : result.headline + kCrLf + result.error;
        const bool catalogue = result.outcome == Outcome::NoCatalogueRow;
        FailureReport::show(prompter, log, kWhere,
                            {text, catalogue ? QString() : QStringLiteral("Velk"), PromptButtons::Ok,
                             catalogue ? PromptIcon::None : PromptIcon::Critical});
        break;
    }
    }
    return result;
}

} // namespace MillewinWriteBack
