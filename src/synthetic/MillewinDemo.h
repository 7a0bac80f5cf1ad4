#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Database;

/// A made-up general practice in the stand-in Millewin database: doctors and their users,
/// patients with addresses, problems, INR results, the exam catalogue and the heparins.
namespace MillewinDemo {

struct Options {
    int patients = 200;
    quint32 seed = 1;
    QDate today = QDate::currentDate();
};

/// The Millewin users the demo makes, with their passwords (the demo prints them).
struct DemoUser {
    QString name;
    QString password;
};
QList<DemoUser> users();

/// Creates the schema in an empty PostgreSQL database. False, with the reason, when a
/// table is already there or a statement fails.
bool createSchema(Database &db, QString *error);

/// Fills a database whose schema was just created.
bool fill(Database &db, const Options &options, QString *error);

} // namespace MillewinDemo
