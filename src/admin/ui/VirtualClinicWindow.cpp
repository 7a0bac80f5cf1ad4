#include "VirtualClinicWindow.h"

#include "ClinicPolicies.h"
#include "TtrHistogram.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

namespace {

QString number(double v, int decimals = 1)
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

VirtualClinicWindow::VirtualClinicWindow(std::shared_ptr<const ServiceSnapshot> saved,
                                         std::shared_ptr<const ServiceSnapshot> edited, int patients, QWidget *parent)
    : QDialog(parent), m_saved(std::move(saved)), m_edited(std::move(edited)), m_patients(patients)
{
    setObjectName(QStringLiteral("prova_pazienti_virtuali"));
    setWindowTitle(QStringLiteral("prova su pazienti virtuali"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("%1 pazienti virtuali in warfarin (target INR 2,5), seguiti per un anno dal modello "
                       "salvato e dal modello modificato: stessi pazienti, stessi eventi.")
            .arg(m_patients),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("stato"));
    layout->addWidget(m_status);
    auto *bar = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("avanzamento"));
    m_progress->setRange(0, m_patients);
    bar->addWidget(m_progress, 1);
    m_stopButton = new QPushButton(QStringLiteral("interrompi"), this);
    m_stopButton->setObjectName(QStringLiteral("interrompi"));
    m_stopButton->setAutoDefault(false);
    bar->addWidget(m_stopButton);
    layout->addLayout(bar);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("figure"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->hide();
    layout->addWidget(m_table);
    layout->addStretch(1); // the chart takes its place when the figures come
    auto *close = new QPushButton(QStringLiteral("chiudi"), this);
    close->setObjectName(QStringLiteral("chiudi"));
    close->setAutoDefault(false);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(m_stopButton, &QPushButton::clicked, this, &VirtualClinicWindow::stop);
    connect(close, &QPushButton::clicked, this, &VirtualClinicWindow::reject);

    m_timer = new QTimer(this);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, [this] { m_progress->setValue(m_done.load()); });
    resize(760, 760);
    start();
}

VirtualClinicWindow::~VirtualClinicWindow()
{
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool VirtualClinicWindow::running() const
{
    // The thread may have ended while its outcome still waits in the window's queue.
    return m_running;
}

void VirtualClinicWindow::start()
{
    m_status->setText(QStringLiteral("prova in corso..."));
    ClinicSettings settings;
    settings.patients = m_patients;
    settings.days = 365;
    settings.seed = 1;
    QList<ClinicPolicy> policies = clinicPolicies(m_saved, m_edited, false);
    policies[0].label = QStringLiteral("modello salvato");
    policies[1].label = QStringLiteral("modello modificato");
    // The run works on its own copies: nothing of the window is touched off its thread.
    m_thread = QThread::create([this, settings, policies] {
        const VirtualClinic clinic(settings, policies);
        m_figures = clinic.run([this](int done, int) { m_done = done; }, &m_stop);
    });
    connect(m_thread, &QThread::finished, this, &VirtualClinicWindow::finished);
    m_timer->start();
    m_running = true;
    m_thread->start(QThread::LowPriority);
}

void VirtualClinicWindow::stop()
{
    m_stop = true;
    m_stopButton->setEnabled(false);
    m_status->setText(QStringLiteral("interruzione..."));
}

void VirtualClinicWindow::finished()
{
    m_running = false;
    m_timer->stop();
    m_stopButton->setEnabled(false);
    if (!m_figures) {
        m_status->setText(QStringLiteral("prova interrotta: nessun risultato"));
        return;
    }
    m_progress->setValue(m_patients);
    m_status->setText(QStringLiteral("prova conclusa"));
    showFigures();
}

void VirtualClinicWindow::showFigures()
{
    const QList<PolicyFigures> &f = *m_figures;
    struct Row {
        QString name;
        std::function<QString(const PolicyFigures &)> value;
    };
    const QList<Row> rows = {
        {QStringLiteral("TTR 2-3 (Rosendaal) %"), [](const PolicyFigures &p) -> QString { return number(p.ttr); }},
        {QStringLiteral("TTR del quartile peggiore %"),
         [](const PolicyFigures &p) -> QString { return number(p.ttrQuartiles[0]); }},
        {QStringLiteral("tempo con INR > 4,5 %"), [](const PolicyFigures &p) -> QString { return number(p.timeAbove45, 2); }},
        {QStringLiteral("tempo con INR < 1,5 %"), [](const PolicyFigures &p) -> QString { return number(p.timeBelow15, 2); }},
        {QStringLiteral("controlli per paziente-anno"),
         [](const PolicyFigures &p) -> QString { return number(p.controlsPerPatientYear); }},
        {QStringLiteral("giorni alla prima settimana stabile"),
         [](const PolicyFigures &p) -> QString { return p.daysToStable ? number(*p.daysToStable, 0) : QStringLiteral("-"); }},
        {QStringLiteral("dose settimanale mediana finale (mg)"),
         [](const PolicyFigures &p) -> QString { return number(p.weeklyDose[2]); }},
    };
    m_table->setRowCount(int(rows.size()));
    m_table->setColumnCount(int(f.size()));
    QStringList headers;
    for (const PolicyFigures &p : f)
        headers << p.label;
    m_table->setHorizontalHeaderLabels(headers);
    QStringList names;
    for (int r = 0; r < rows.size(); ++r) {
        names << rows[r].name;
        for (int c = 0; c < f.size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].value(f[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    m_table->setVerticalHeaderLabels(names);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every row in sight: the figures are read together, without scrolling.
    m_table->resizeRowsToContents();
    m_table->setFixedHeight(m_table->verticalHeader()->length() + m_table->horizontalHeader()->sizeHint().height() +
                            2 * m_table->frameWidth() + 2);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->show();

    // How many patients spent each share of the year in range, both models side by side.
    auto *histogram = new TtrHistogram(this);
    QList<QPair<QString, QList<int>>> groups;
    for (const PolicyFigures &p : f)
        groups.append({p.label, QList<int>(p.ttrHistogram.begin(), p.ttrHistogram.end())});
    histogram->setGroups(groups);
    histogram->setMinimumHeight(240);
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    box->insertWidget(box->count() - 2, histogram, 1);
    box->setStretch(box->count() - 2, 0); // the stretch gives way to the chart
    m_chart = histogram;
}

void VirtualClinicWindow::reject()
{
    // Closing stops the run; the window waits for the thread before it goes.
    if (running()) {
        stop();
        m_thread->wait();
    }
    QDialog::reject();
}
