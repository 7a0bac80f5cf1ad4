#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Database;
class QSqlDatabase;

/// One notable event of a patient's therapy (a row of `eventi`).
struct AdverseEvent {
    int rowid = 0;
    QString id_cliente;
    QDate data_evento;
    QString tipo_evento;
    QString descr_breve;
    QString event_descr;
    QString status = QStringLiteral("A"); ///< "A" active, "I" inactive
};

/// The six kinds of event the doctor can record.
struct AdverseEventType {
    QString caption;     ///< the option's caption
    QString code;        ///< `tipo_evento`
    QString description; ///< the short description sent for it
};

namespace AdverseEvents {

/// The six types, in the order of the window's options.
const QList<AdverseEventType> &types();
/// The option index of a code, or -1 for an unknown one.
int typeIndex(const QString &code);

/// The short description as stored: its first 20 characters.
QString shortDescription(const QString &text);
/// The description as stored: "non disponibile" when empty, at most 255 characters.
QString description(const QString &text);
/// Whether a date picked for an event is acceptable: at most one day after today.
bool acceptableDate(const QDate &chosen, const QDate &today);
/// The message for a date that is not.
QString refusedDateMessage();

/// An event's date as the archive keeps it: ISO text on SQLite, a timestamp on PostgreSQL.
QVariant storedDate(const QSqlDatabase &archive, const QDate &date);
/// Every event of a patient, in archive order. Empty on failure, with the driver's text
/// in `error`.
QList<AdverseEvent> forPatient(const QSqlDatabase &archive, const QString &patientId,
                               QString *error = nullptr);
std::optional<AdverseEvent> find(const QSqlDatabase &archive, int rowid);
/// Stores a new event; returns its rowid (0 on failure). The texts are cut as stored.
int insert(const QSqlDatabase &archive, AdverseEvent event, QString *error = nullptr);
/// False when the change failed (the driver's text in `error`) or the event is gone.
bool update(const QSqlDatabase &archive, AdverseEvent event, QString *error = nullptr);
bool remove(const QSqlDatabase &archive, int rowid, QString *error = nullptr);

/// The event mark's tooltip for a loaded patient: the earliest active event as
/// `descr_breve` + " == " + its date; nothing when the patient has no active event.
/// A query that fails leaves `error` with the driver's text (and it is empty otherwise).
std::optional<QString> controlla_eventi(Database &archive, const QString &patientId,
                                        QString *error = nullptr);

} // namespace AdverseEvents
