#pragma once

#include <QDate>
#include <QProgressDialog>
#include <QString>

class QDateEdit;
class QDialog;
class QMenuBar;
class QVBoxLayout;
class QWidget;

/// Names and captions one register window ("Velk <version> <title>") and lays it out in
/// one column; with `menuBar` a menu bar on top, returned there.
QVBoxLayout *frameRegisterWindow(QDialog &window, const char *objectName, const QString &title,
                                 QMenuBar **menuBar = nullptr);

/// A day box of a period, with its calendar, in the form dd/MM/yyyy.
QDateEdit *periodDateBox(QWidget *parent, const char *objectName, const QDate &date);

/// A busy bar over a long read whose end is unknown: the label counts what has been done
/// ("TEXT: N SUFFIX"); step() keeps the window alive and says whether to go on.
class CountingProgress {
public:
    CountingProgress(QWidget *parent, const QString &title, const QString &text, const QString &suffix = {});
    bool step(qint64 done);
    void reset() { m_dialog.reset(); }

private:
    QProgressDialog m_dialog;
    QString m_text;
    QString m_suffix;
};
