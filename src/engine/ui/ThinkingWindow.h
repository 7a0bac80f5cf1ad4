#pragma once

#include <QDialog>

/// The small "thinking..." window shown while the report is made without any
/// confirmation window: it closes itself after a moment, or on a click on its picture.
class ThinkingWindow : public QDialog {
    Q_OBJECT
public:
    explicit ThinkingWindow(int milliseconds = 1000, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_milliseconds;
};
