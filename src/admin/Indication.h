#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

/// One indication for anticoagulation with its INR range (a row of `patologie`).
struct Indication {
    int id = 0;
    QString patologia;
    QString commento;
    double min = 0;
    double target = 0;
    double max = 0;
};

/// Reads and writes the indications table of the service database.
class IndicationStore {
public:
    explicit IndicationStore(const QSqlDatabase &db);

    /// Every indication, in table order.
    QList<Indication> all() const;
    /// The indication with this id; id 0 when there is none.
    Indication find(int id) const;
    /// Adds a row and returns its new id (0 on failure).
    int insert(const Indication &indication);
    bool update(const Indication &indication);
    bool remove(int id);

private:
    QString m_connection;
};
