#include "TaskStrip.h"

#include "BackgroundTask.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

QString taskStateText(const TaskControl::State &state)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QString text = state.text.isEmpty() ? QStringLiteral("lavoro in corso") : state.text;
    if (state.done > 0 && state.total > 0)
        text += QStringLiteral(": %1 di %2").arg(italian.toString(state.done), italian.toString(state.total));
    else if (state.done > 0)
        text += QStringLiteral(": %1").arg(italian.toString(state.done));
    return text + QStringLiteral("...");
}

TaskStrip::TaskStrip(BackgroundTask &task, QWidget *parent)
    : QWidget(parent), m_task(task), m_stoppedText(QStringLiteral("interrotto: nulla è stato cambiato"))
{
    setObjectName(QStringLiteral("avanzamento"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("avanzamento_testo"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("avanzamento_barra"));
    m_bar->setMaximumWidth(260);
    m_bar->setTextVisible(false);
    m_stop = new QPushButton(QStringLiteral("interrompi"), this);
    m_stop->setObjectName(QStringLiteral("interrompi"));
    m_stop->setAutoDefault(false);
    m_stop->setToolTip(QStringLiteral("ferma il lavoro: non resta nulla a metà"));
    row->addWidget(m_label, 1);
    row->addWidget(m_bar);
    row->addWidget(m_stop);
    m_bar->hide();
    m_stop->hide();
    m_label->clear();

    // Work that ends within a moment shows nothing: no flicker for a small archive.
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(250);
    connect(m_delay, &QTimer::timeout, this, [this] {
        if (m_task.isRunning())
            show(m_task.state());
    });
    connect(&m_task, &BackgroundTask::started, this, [this] {
        m_stop->setEnabled(true);
        m_delay->start();
    });
    connect(&m_task, &BackgroundTask::progressed, this, [this](const TaskControl::State &state) {
        if (!m_delay->isActive() && m_task.isRunning())
            show(state);
    });
    connect(&m_task, &BackgroundTask::finished, this, [this] {
        m_delay->stop();
        m_bar->hide();
        m_stop->hide();
        m_label->setText(m_task.wasStopped() ? m_stoppedText : QString());
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_stop->setEnabled(false);
        m_label->setText(QStringLiteral("interruzione in corso..."));
        m_task.stop();
    });
}

void TaskStrip::show(const TaskControl::State &state)
{
    if (m_stop->isEnabled())
        m_label->setText(taskStateText(state));
    if (state.total > 0) {
        // A progress bar counts in int: large counts are scaled to thousandths.
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::clamp<qint64>(1000 * state.done / state.total, 0, 1000)));
    } else {
        m_bar->setRange(0, 0); // busy: the end is not known
    }
    m_bar->show();
    m_stop->setVisible(state.stoppable);
}
