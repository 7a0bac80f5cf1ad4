#include "CommandLinePrompter.h"

PromptAnswer CommandLinePrompter::ask(const PromptMessage &message)
{
    m_messages.append(message);
    if (message.buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (message.text.startsWith(QStringLiteral("precedente inr assente")) ||
        message.text.startsWith(QStringLiteral("Età non indicata")))
        return PromptAnswer::Yes;
    if (message.text.startsWith(QStringLiteral("Attenzione: per dosaggi di questa entità")))
        return m_allowQuarters ? PromptAnswer::Yes : PromptAnswer::No;
    return message.buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel : PromptAnswer::No;
}
