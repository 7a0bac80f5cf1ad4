#pragma once

#include "TaskControl.h"

#include <QWidget>

class BackgroundTask;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

/// The line at the foot of a window while its long work runs: what is being done, how far
/// it has gone, and "interrompi". It appears a moment after the work starts (quick work
/// shows nothing) and goes when the work ends; after a stop it says that nothing changed.
class TaskStrip : public QWidget {
    Q_OBJECT
public:
    TaskStrip(BackgroundTask &task, QWidget *parent = nullptr);

    /// The text shown after a stop ("interrotto: ...").
    void setStoppedText(const QString &text) { m_stoppedText = text; }

private:
    void show(const TaskControl::State &state);

    BackgroundTask &m_task;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
    QTimer *m_delay = nullptr;
    QString m_stoppedText;
};

/// "lettura dei rilievi: 120.000 di 1.985.753": a report in words.
QString taskStateText(const TaskControl::State &state);
