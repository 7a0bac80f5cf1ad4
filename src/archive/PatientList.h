#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class ArchiveDb;
class SqlDialect;

/// One row of the patient list `g1`.
struct PatientListRow {
    QString id;
    QString completo;
    QDate nascita;
    bool linked = false; ///< `mille_import`: the patient is linked to Millewin
};

/// The queries that feed the patient list, ordered by surname and first name with case
/// ignored. A failed query gives an empty list and the driver's text.
class PatientList {
public:
    explicit PatientList(ArchiveDb &archive) : m_archive(archive) {}

    /// The active patients (`status` true).
    QList<PatientListRow> active(QString *error = nullptr) const;
    /// Every patient.
    QList<PatientListRow> all(QString *error = nullptr) const;
    /// The active patients whose `completo` begins with `prefix`, case ignored (accented
    /// letters too); "%" and "_" in the prefix are plain characters.
    QList<PatientListRow> startingWith(const QString &prefix, QString *error = nullptr) const;
    /// The `id` of the patient with this Millewin code, if any; nothing also when the
    /// archive cannot be read (then with the driver's text in `error`).
    std::optional<QString> idForMillewinCode(const QString &code, QString *error = nullptr) const;

    /// The case folding of names used by the search (the same on both sides).
    static QString fold(const QString &text);

    /// A query with its bound values.
    struct Statement {
        QString sql;
        QVariantList values;
    };
    /// The search `startingWith` runs, for an engine (the benchmarks run it bare).
    static Statement startingWithStatement(const SqlDialect &dialect, const QString &prefix);
    /// The query of `active` (when a name lacks its stored folding, see `namesFolded`).
    static Statement activeStatement(const SqlDialect &dialect);
    /// SQLite: the same list read in the order of the index `clienti_lista`, which is the
    /// order above once every name has its stored folding.
    static Statement listInIndexOrder(const QString &where, const QVariantList &values);
    /// The first text after every text that begins with `prefix`, in the order of
    /// Unicode code points; nothing when no such text exists.
    static std::optional<QString> prefixEnd(const QString &prefix);

    /// SQLite: every surname and first name has its stored folding (Velk fills them when
    /// it opens the archive; another program's change leaves one missing until then).
    bool namesFolded() const;

private:
    QList<PatientListRow> run(const Statement &statement, QString *error) const;
    /// `run` for the lists of every (active) patient: straight from SQLite's engine, or on
    /// PostgreSQL through libpq.
    QList<PatientListRow> runLong(const Statement &statement, QString *error) const;
    ArchiveDb &m_archive;
};
