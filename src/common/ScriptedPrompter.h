#pragma once

#include "Prompter.h"

#include <QList>
#include <QVariant>
#include <stdexcept>

/// Thrown when the program asks something the script did not foresee.
class UnscriptedPrompt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A prompter that answers from a queue (tests and the command line).
///
/// Plain messages (OK only) need no scripted answer; they are recorded and answered Ok.
/// Every question, input, date or file request takes the next scripted answer; one that
/// nobody scripted throws `UnscriptedPrompt`, so a test fails loudly.
class ScriptedPrompter : public Prompter {
public:
    /// Queues an answer for the next question.
    ScriptedPrompter &answer(PromptAnswer answer);
    /// Queues the reply to the next `input`, `chooseDate` or `chooseFile` (a null
    /// QVariant means cancelled).
    ScriptedPrompter &reply(const QVariant &value);

    PromptAnswer ask(const PromptMessage &message) override;
    std::optional<QString> input(const QString &text, const QString &title,
                                 const QString &initial = {}) override;
    std::optional<QDate> chooseDate(const QDate &initial, const QString &title = {}) override;
    std::optional<QString> chooseFile(const QString &title, const QString &filter, bool save,
                                      const QString &initial = {}) override;

    /// Every message shown so far, in order.
    const QList<PromptMessage> &messages() const { return m_messages; }
    /// The texts of every message shown so far.
    QStringList texts() const;
    /// Answers still waiting in the queue.
    int pending() const { return int(m_queue.size()); }
    /// When set, an unscripted question is answered with this instead of throwing.
    void setDefaultAnswer(std::optional<PromptAnswer> answer) { m_default = answer; }

private:
    QVariant next(const QString &what);

    QList<PromptMessage> m_messages;
    QList<QVariant> m_queue;
    std::optional<PromptAnswer> m_default;
};
