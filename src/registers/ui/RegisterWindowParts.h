#pragma once

#include <QDate>
#include <QList>
#include <QString>

class BackgroundTask;
class QAction;
class QBoxLayout;
class QDateEdit;
class TaskStrip;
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

/// The strip of `task` at the foot of `layout` (what runs, how far, "interrompi"); the
/// `widgets` and `actions` wait, disabled, while it runs.
TaskStrip *addTaskStrip(QBoxLayout *layout, BackgroundTask &task, const QList<QWidget *> &widgets,
                        const QList<QAction *> &actions = {});
