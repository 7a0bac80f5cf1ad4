#pragma once

#include "PolicyFigures.h"
#include "ServiceSnapshot.h"

#include <QDialog>
#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;

/// "prova su pazienti virtuali": the virtual clinic run on the model being edited and
/// on the saved one, the same patients for both, off the window's thread. A progress
/// bar that can be stopped, then the figures side by side and the spread of the
/// patients' time in range.
class VirtualClinicWindow : public QDialog {
    Q_OBJECT
public:
    VirtualClinicWindow(std::shared_ptr<const ServiceSnapshot> saved, std::shared_ptr<const ServiceSnapshot> edited,
                        int patients, QWidget *parent = nullptr);
    ~VirtualClinicWindow() override;

    /// The figures once the run has ended (saved model first); nothing before, or when
    /// it was stopped.
    const std::optional<QList<PolicyFigures>> &figures() const { return m_figures; }
    bool running() const;

    /// "chiudi", Esc, the close box: a run still going is stopped first.
    void reject() override;

private:
    void start();
    void finished();
    void stop();
    void showFigures();

    std::shared_ptr<const ServiceSnapshot> m_saved;
    std::shared_ptr<const ServiceSnapshot> m_edited;
    int m_patients;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    std::optional<QList<PolicyFigures>> m_figures;
    QThread *m_thread = nullptr;
    bool m_running = false; ///< from the start until the window has taken the outcome
    QTimer *m_timer = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stopButton = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_chart = nullptr;
};
