#pragma once

#include "Prompter.h"

class QWidget;

/// Shows the program's messages and questions as Qt dialogs.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    PromptAnswer ask(const PromptMessage &message) override;
    std::optional<QString> input(const QString &text, const QString &title,
                                 const QString &initial = {}) override;
    std::optional<QDate> chooseDate(const QDate &initial, const QString &title = {}) override;
    std::optional<QString> chooseFile(const QString &title, const QString &filter, bool save,
                                      const QString &initial = {}) override;

private:
    QWidget *m_parent;
};
