#pragma once

#include <QDialog>

/// "drivers ODBC installati": the data sources and the drivers the ODBC driver manager
/// knows on this machine.
class OdbcDriversWindow : public QDialog {
    Q_OBJECT
public:
    explicit OdbcDriversWindow(QWidget *parent = nullptr);
};
