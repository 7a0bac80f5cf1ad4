#pragma once

#include <QDialog>

class ModelEditor;
class ServiceDb;
class QLabel;
class QScrollBar;
class QSlider;
class QTabWidget;
class Settings;

/// The model editor `model` (" - MODEL SETUP"): one tab per curve of the dose model,
/// six points each, x on a scroll bar and y on a slider with their values beside them.
/// The rules and the questions are ModelEditor's.
class ModelWindow : public QDialog {
    Q_OBJECT
public:
    ModelWindow(ModelEditor &editor, const QString &userName, QChar decimalSeparator,
                QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// The service database "prova su pazienti virtuali" reads the saved model, the
    /// tables and the configuration from, and how many virtual patients it follows.
    void setVirtualClinic(ServiceDb *service, int patients = 300)
    {
        m_service = service;
        m_virtualPatients = patients;
    }

    QScrollBar *xControl(int curve, int point) const { return m_x[curve - 1][point]; }
    QSlider *yControl(int curve, int point) const { return m_y[curve - 1][point]; }
    QLabel *xLabel(int curve, int point) const { return m_xLabel[curve - 1][point]; }
    QLabel *yLabel(int curve, int point) const { return m_yLabel[curve - 1][point]; }

    /// "exit" and Esc.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildMenus();
    /// Every control and label from the editor's values, then the first tab.
    void fillControls();
    void showX(int curve, int point);
    void showY(int curve, int point);
    /// "prova su pazienti virtuali": the edited curves against the saved ones.
    void tryOnVirtualPatients();

    ModelEditor &m_editor;
    QChar m_separator;
    Settings *m_settings = nullptr;
    QTabWidget *m_tabs = nullptr;
    QScrollBar *m_x[7][6] = {};
    QSlider *m_y[7][6] = {};
    QLabel *m_xLabel[7][6] = {};
    QLabel *m_yLabel[7][6] = {};
    bool m_filling = false;
    ServiceDb *m_service = nullptr;
    int m_virtualPatients = 300;
};
