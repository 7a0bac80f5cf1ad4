#include "ScriptedPrompter.h"

ScriptedPrompter &ScriptedPrompter::answer(PromptAnswer a)
{
    m_queue.append(QVariant::fromValue(int(a)));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::reply(const QVariant &value)
{
    m_queue.append(value.isNull() ? QVariant() : value);
    return *this;
}

QVariant ScriptedPrompter::next(const QString &what)
{
    if (m_queue.isEmpty())
        throw UnscriptedPrompt(QString(QStringLiteral("nessuna risposta prevista per: ") + what).toStdString());
    return m_queue.takeFirst();
}

PromptAnswer ScriptedPrompter::ask(const PromptMessage &message)
{
    m_messages.append(message);
    if (message.buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (m_queue.isEmpty() && m_default)
        return *m_default;
    return PromptAnswer(next(message.text).toInt());
}

std::optional<QString> ScriptedPrompter::input(const QString &text, const QString &title,
                                               const QString &)
{
    m_messages.append({text, title, PromptButtons::OkCancel, PromptIcon::None});
    const QVariant v = next(text);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<QDate> ScriptedPrompter::chooseDate(const QDate &, const QString &title)
{
    m_messages.append({QStringLiteral("<data>"), title, PromptButtons::OkCancel, PromptIcon::None});
    const QVariant v = next(QStringLiteral("scelta data ") + title);
    if (v.isNull())
        return std::nullopt;
    return v.toDate();
}

std::optional<QString> ScriptedPrompter::chooseFile(const QString &title, const QString &, bool,
                                                    const QString &)
{
    m_messages.append({QStringLiteral("<file>"), title, PromptButtons::OkCancel, PromptIcon::None});
    const QVariant v = next(QStringLiteral("scelta file ") + title);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto &m : m_messages)
        out << m.text;
    return out;
}
