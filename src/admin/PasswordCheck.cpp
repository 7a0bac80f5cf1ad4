#include "PasswordCheck.h"

#include "CuePlayer.h"
#include "PasswordStore.h"
#include "Prompter.h"

namespace {

const QString kTitle = QStringLiteral("Login");

} // namespace

PasswordCheck::PasswordCheck(PasswordStore &store, Prompter &prompter, int user, Purpose purpose,
                             CuePlayer *cues)
    : m_store(store), m_prompter(prompter), m_cues(cues), m_user(user), m_purpose(purpose),
      m_stage(store.hasPassword(user) ? Stage::Current : Stage::NewFirst)
{
}

void PasswordCheck::opened()
{
    m_attempts = 3;
    if (m_stage == Stage::Current && m_cues)
        m_cues->play(6);
}

QString PasswordCheck::instruction() const
{
    switch (m_stage) {
    case Stage::Current:
        return m_purpose == Purpose::Change
                   ? QStringLiteral("inserire la password corrente e premere INVIO o OK")
                   : QStringLiteral("digitare la password di accesso");
    case Stage::NewFirst:
        return QStringLiteral("inserire la nuova password");
    case Stage::NewConfirm:
        return QStringLiteral("digitare di nuovo la nuova password, per conferma");
    }
    return {};
}

PasswordCheck::Outcome PasswordCheck::submit(const QString &typed)
{
    const QString text = typed.trimmed();
    switch (m_stage) {
    case Stage::Current:
        return checkCurrent(text);
    case Stage::NewFirst:
        return newFirst(text);
    case Stage::NewConfirm:
        return newConfirm(text);
    }
    return Outcome::Stay;
}

PasswordCheck::Outcome PasswordCheck::checkCurrent(const QString &text)
{
    if (text.isEmpty())
        return Outcome::Stay;
    if (m_store.verify(m_user, text)) {
        if (m_purpose == Purpose::StartUp)
            return Outcome::Accepted;
        m_stage = Stage::NewFirst;
        return Outcome::Stay;
    }
    if (m_cues)
        m_cues->play(5);
    --m_attempts;
    if (m_attempts <= 0)
        return Outcome::EndProgram;
    m_prompter.inform(m_attempts == 2
                          ? QStringLiteral("password non corretta. Restano %1 tentativi").arg(m_attempts)
                          : QStringLiteral("password non corretta. Resta %1 tentativo").arg(m_attempts),
                      kTitle, PromptIcon::Warning);
    return Outcome::Stay;
}

PasswordCheck::Outcome PasswordCheck::newFirst(const QString &text)
{
    if (text.size() < 5) {
        m_prompter.inform(QStringLiteral("La password deve consistere in almeno 5 caratteri..."), kTitle,
                          PromptIcon::Warning);
        return Outcome::Stay;
    }
    m_pending = text;
    m_stage = Stage::NewConfirm;
    return Outcome::Stay;
}

PasswordCheck::Outcome PasswordCheck::newConfirm(const QString &text)
{
    // The new password is typed twice instead of being shown back in a message.
    const QString pending = m_pending;
    m_pending.clear();
    m_stage = Stage::NewFirst;
    if (text != pending) {
        m_prompter.inform(
            QStringLiteral("Le due password digitate non coincidono: inserire di nuovo la nuova password"),
            kTitle, PromptIcon::Warning);
        return Outcome::Stay;
    }
    const PromptAnswer answer = m_prompter.ask(
        {QStringLiteral("La nuova password di accesso è sensibile ai caratteri minuscoli o maiuscoli\n"
                        "confermate la scelta?"),
         kTitle, PromptButtons::YesNoCancel, PromptIcon::Information});
    if (answer == PromptAnswer::Cancel)
        return Outcome::Closed;
    if (answer != PromptAnswer::Yes)
        return Outcome::Stay;
    QString error;
    if (!m_store.set(m_user, pending, &error)) {
        m_prompter.inform(QStringLiteral("La password non è stata memorizzata:\n") + error, kTitle,
                          PromptIcon::Critical);
        return Outcome::Stay;
    }
    return Outcome::Accepted;
}
