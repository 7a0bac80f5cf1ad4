#pragma once

#include <QList>
#include <QString>

/// The data sources and drivers the ODBC driver manager knows on this machine.
namespace OdbcInventory {

struct Entry {
    QString name;
    QString description; ///< the driver of a data source; the attributes of a driver
};

QList<Entry> dataSources();
QList<Entry> drivers();

} // namespace OdbcInventory
