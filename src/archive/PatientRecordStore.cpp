#include "PatientRecordStore.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "FailureReport.h"
#include "PatientRow.h"
#include "Prompter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace {

// The columns the patient window writes, in the order of `values()`.
const QStringList &writtenColumns()
{
    static const QStringList columns = {QStringLiteral("id"),           QStringLiteral("cognome"),
                                        QStringLiteral("nome"),         QStringLiteral("mille_import"),
                                        QStringLiteral("completo"),     QStringLiteral("nascita"),
                                        QStringLiteral("sesso"),        QStringLiteral("indirizzo"),
                                        QStringLiteral("cap"),          QStringLiteral("comune"),
                                        QStringLiteral("provincia"),    QStringLiteral("telefono"),
                                        QStringLiteral("cellulare"),    QStringLiteral("email"),
                                        QStringLiteral("diagnosi"),     QStringLiteral("data_avvio"),
                                        QStringLiteral("min"),          QStringLiteral("target"),
                                        QStringLiteral("max"),          QStringLiteral("commenti"),
                                        QStringLiteral("ace"),          QStringLiteral("res_log_1"),
                                        QStringLiteral("res_log_2"),    QStringLiteral("res_log_3"),
                                        QStringLiteral("status"),       QStringLiteral("mille_codice"),
                                        QStringLiteral("mille_userid"), QStringLiteral("mille_pb_code"),
                                        QStringLiteral("res_txt_1"),    QStringLiteral("res_edit_1"),
                                        QStringLiteral("res_num_2"),    QStringLiteral("res_nun_3")};
    return columns;
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QVariant numberOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

QVariantList values(const PatientRecord &r)
{
    return {r.id, r.cognome, r.nome, r.milleImport, r.completo(), r.nascita, r.sesso, r.indirizzo, r.cap,
            r.comune, r.provincia, r.telefono, r.cellulare, r.email, r.diagnosi, r.dataAvvio, double(r.min),
            double(r.target), double(r.max), r.commenti, r.acenocoumarol, r.noQuarters, r.alwaysAvailable,
            r.fourMgOnly ? QVariant(*r.fourMgOnly) : QVariant(QMetaType(QMetaType::Bool)), r.active,
            textOrNull(r.milleCodice), textOrNull(r.milleUserId), textOrNull(r.milleProblemCode),
            // A null doctor code means "nobody yet", which the copy from the server copy
            // tells apart from a code.
            textOrNull(r.doctorCode), r.taxCode, numberOrNull(r.weight), numberOrNull(r.height)};
}

// Runs one statement; on failure keeps the driver's text.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &bound, QString *error, int *affected = nullptr)
{
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : bound)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

// One transaction on the archive: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db)) { m_open = m_db.transaction(); }
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool isOpen() const { return m_open; }
    QString openError() const { return m_db.lastError().text(); }
    void rollback()
    {
        if (m_open)
            m_db.rollback();
        m_open = false;
    }
    bool commit(QString *error)
    {
        m_open = false;
        if (m_db.commit())
            return true;
        *error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace

std::optional<PatientRecord> PatientRecordStore::load(const QString &id, QString *error) const
{
    const std::optional<PatientRow> row = PatientRow::read(m_archive, id, error);
    if (!row)
        return std::nullopt;
    auto value = [&](const char *name) { return row->value(name); };
    auto text = [&](const char *name) { return value(name).toString(); };
    auto flag = [&](const char *name) { return value(name).toBool(); };
    auto measure = [&](const char *name) -> std::optional<double> {
        const QVariant v = value(name);
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    };

    PatientRecord r;
    r.id = text("id");
    r.cognome = text("cognome");
    r.nome = text("nome");
    r.milleImport = flag("mille_import");
    r.nascita = value("nascita").toDate();
    r.sesso = text("sesso");
    r.indirizzo = text("indirizzo");
    r.cap = text("cap");
    r.comune = text("comune");
    r.provincia = text("provincia");
    r.telefono = text("telefono");
    r.cellulare = text("cellulare");
    r.email = text("email");
    r.diagnosi = text("diagnosi");
    r.dataAvvio = value("data_avvio").toDate();
    r.min = value("min").toFloat();
    r.target = value("target").toFloat();
    r.max = value("max").toFloat();
    r.commenti = text("commenti");
    r.acenocoumarol = flag("ace");
    r.noQuarters = flag("res_log_1");
    r.alwaysAvailable = flag("res_log_2");
    const QVariant fourMg = value("res_log_3");
    if (!fourMg.isNull())
        r.fourMgOnly = fourMg.toBool();
    r.active = flag("status");
    r.milleCodice = text("mille_codice");
    r.milleUserId = text("mille_userid");
    r.milleProblemCode = text("mille_pb_code");
    r.doctorCode = text("res_txt_1");
    r.taxCode = text("res_edit_1");
    r.weight = measure("res_num_2");
    r.height = measure("res_nun_3");
    return r;
}

bool PatientRecordStore::exists(const QString &id) const
{
    return m_archive.database()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE id = ?"), {id})
               .toInt() > 0;
}

bool PatientRecordStore::isEmpty() const
{
    const QVariant any = m_archive.database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti"));
    return any.isValid() && any.toInt() == 0;
}

PatientSaveOutcome PatientRecordStore::salva_record(PatientWindowMode mode, const QString &previousId,
                                                    const PatientRecord &record)
{
    return mode == PatientWindowMode::New ? insert(record) : update(previousId, record);
}

PatientSaveOutcome PatientRecordStore::insert(const PatientRecord &record)
{
    PatientSaveOutcome out;
    // The statement outlives the transaction: PostgreSQL frees it only after the rollback.
    QSqlQuery q(m_archive.db());
    Transaction t(m_archive.db());
    if (!t.isOpen()) {
        out.error = t.openError();
        return out;
    }
    if (exists(record.id)) {
        out.result = PatientSaveResult::DuplicateId;
        return out;
    }
    const QStringList &columns = writtenColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const bool written = run(q,
                             QStringLiteral("INSERT INTO clienti (%1) VALUES (%2)")
                                 .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             values(record), &out.error);
    if (written && t.commit(&out.error)) {
        out.result = PatientSaveResult::Saved;
        m_archive.refreshSearchKeys(); // the search's stored foldings of the new names
        return out;
    }
    // Another workstation may have added the same id between the check and the insert;
    // the unique index refused ours.
    t.rollback();
    if (exists(record.id))
        out.result = PatientSaveResult::DuplicateId;
    return out;
}

PatientSaveOutcome PatientRecordStore::update(const QString &previousId, const PatientRecord &record)
{
    PatientSaveOutcome out;
    // The statement outlives the transaction: PostgreSQL frees it only after the rollback.
    QSqlQuery q(m_archive.db());
    Transaction t(m_archive.db());
    if (!t.isOpen()) {
        out.error = t.openError();
        return out;
    }
    const bool idChanged = record.id != previousId;
    if (idChanged && exists(record.id)) {
        out.result = PatientSaveResult::DuplicateId;
        return out;
    }
    QStringList assignments;
    for (const QString &c : writtenColumns())
        assignments << c + QStringLiteral(" = ?");
    QVariantList bound = values(record);
    bound << previousId;
    int rows = 0;
    if (!run(q,
             QStringLiteral("UPDATE clienti SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))),
             bound, &out.error, &rows))
        return out;
    if (rows == 0) {
        out.result = PatientSaveResult::NotFound;
        return out;
    }
    if (idChanged) {
        // The readings and the adverse events are the patient's only through his id:
        // they move with the row or not at all.
        if (!run(q, QStringLiteral("UPDATE rilievi SET id = ? WHERE id = ?"), {record.id, previousId},
                 &out.error))
            return out;
        if (m_archive.database().hasTable(QStringLiteral("eventi")) &&
            !run(q, QStringLiteral("UPDATE eventi SET id_cliente = ? WHERE id_cliente = ?"),
                 {record.id, previousId}, &out.error))
            return out;
    }
    if (t.commit(&out.error)) {
        out.result = PatientSaveResult::Saved;
        m_archive.refreshSearchKeys(); // the search's stored foldings of changed names
    }
    return out;
}

PatientDeleteOutcome PatientRecordStore::remove(const QString &id)
{
    PatientDeleteOutcome out;
    QSqlQuery q(m_archive.db());
    Transaction t(m_archive.db());
    if (!t.isOpen()) {
        out.error = t.openError();
        return out;
    }
    int rows = 0;
    if (!run(q, QStringLiteral("DELETE FROM clienti WHERE id = ?"), {id}, &out.error, &rows))
        return out;
    if (rows == 0) {
        out.result = PatientDeleteResult::NotFound;
        return out;
    }
    if (!run(q, QStringLiteral("DELETE FROM rilievi WHERE id = ?"), {id}, &out.error, &out.readings))
        return out;
    if (t.commit(&out.error))
        out.result = PatientDeleteResult::Deleted;
    return out;
}

EliminaResult elimina(Prompter &prompter, ArchiveDb &archive, const QString &id, const QString &nameText,
                      const DiagnosticLog *log)
{
    if (nameText.trimmed().isEmpty())
        return EliminaResult::Nothing;
    const PromptAnswer answer = prompter.ask(
        {QStringLiteral("Eliminare definitivamente il paziente ") + nameText +
             QStringLiteral(
                 " e i rilievi relativi? Attenzione, non sarà possibile annullare la cancellazione! "
                 "In alternativa è possibile porre il paziente in stato inattivo, con conservazione "
                 "dei dati per storico (agire su modifica record)"),
         QString(), PromptButtons::YesNoCancel, PromptIcon::Critical});
    if (answer != PromptAnswer::Yes)
        return EliminaResult::Nothing;
    PatientRecordStore store(archive);
    const PatientDeleteOutcome out = store.remove(id);
    if (out.result == PatientDeleteResult::NotFound)
        return EliminaResult::Nothing;
    if (out.result == PatientDeleteResult::Failed) {
        FailureReport::show(
            prompter, log, QStringLiteral("start:elimina_record"),
            {QStringLiteral("Il paziente non è stato eliminato: errore del database.\n") + out.error,
             QString(), PromptButtons::Ok, PromptIcon::Critical});
        return EliminaResult::Nothing;
    }
    if (store.isEmpty())
        return EliminaResult::DeletedArchiveEmpty;
    prompter.inform(QStringLiteral("il cliente ") + nameText +
                    QStringLiteral(" è stato rimosso dall'archivio"));
    return EliminaResult::Deleted;
}

bool PatientRecordStore::unlinkMillewin(const QString &id, QString *error)
{
    return m_archive.database().exec(QStringLiteral("UPDATE clienti SET mille_import = ? WHERE id = ?"),
                                     {false, id}, error);
}
