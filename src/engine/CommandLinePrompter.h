#pragma once

#include "Prompter.h"

#include <QList>

/// Answers a calculation's questions as a doctor who goes on without the windows: an
/// unknown previous INR is ignored, a missing age goes on as 50, quarters of a tablet
/// only when allowed; every other question is declined. Every message is kept for the
/// caller. `velk-cli calc` and the virtual clinic answer through it.
class CommandLinePrompter : public Prompter {
public:
    explicit CommandLinePrompter(bool allowQuarters) : m_allowQuarters(allowQuarters) {}

    PromptAnswer ask(const PromptMessage &message) override;
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QDate> chooseDate(const QDate &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const QString &, const QString &, bool, const QString &) override
    {
        return std::nullopt;
    }

    const QList<PromptMessage> &messages() const { return m_messages; }
    /// Forgets the messages kept so far.
    void clear() { m_messages.clear(); }

private:
    bool m_allowQuarters;
    QList<PromptMessage> m_messages;
};
