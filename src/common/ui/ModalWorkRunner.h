#pragma once

#include "WorkRunner.h"

class QWidget;

/// Runs a command's long work off the window's thread and waits for it in a small window
/// of its own over `parent`: what is being done, how far it has gone, "interrompi". The
/// program's windows keep repainting meanwhile; they take no input until the work ends.
class ModalWorkRunner : public WorkRunner {
public:
    explicit ModalWorkRunner(QWidget *parent) : m_parent(parent) {}
    void run(const QString &title, const QString &text,
             const std::function<void(TaskControl &)> &work) override;

private:
    QWidget *m_parent;
};
