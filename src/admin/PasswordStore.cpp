#include "PasswordStore.h"

#include "PasswordMarks.h"
#include "Settings.h"

#include <QByteArray>
#include <sodium.h>

namespace {

const QString kSection = QStringLiteral("pw");

// libsodium needs one initialisation; it is safe to ask again.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

PasswordStore::PasswordStore(Settings &settings, ServiceDb *service) : m_settings(settings), m_service(service)
{
    sodiumReady();
}

QString PasswordStore::keyFor(int user)
{
    return QStringLiteral("p%1").arg(user <= 1 ? 1 : qMin(user, 3));
}

bool PasswordStore::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

QString PasswordStore::hash(const QString &password)
{
    if (!sodiumReady())
        return {};
    QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(clear.data(), size_t(clear.size()));
    return rc == 0 ? QString::fromLatin1(out) : QString();
}

bool PasswordStore::hasPassword(int user) const
{
    return !m_settings.value(kSection, keyFor(user)).trimmed().isEmpty();
}

bool PasswordStore::hasValidHash(int user) const
{
    const QString stored = m_settings.value(kSection, keyFor(user)).trimmed();
    if (stored.isEmpty())
        return false;
    if (!isHash(stored))
        return true;
    if (!sodiumReady())
        return false;
    const QByteArray hashed = stored.toLatin1();
    // -1: not a hash libsodium can read (a damaged value).
    return crypto_pwhash_str_needs_rehash(hashed.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool PasswordStore::verify(int user, const QString &typed)
{
    const QString stored = m_settings.value(kSection, keyFor(user)).trimmed();
    const QString text = typed.trimmed();
    if (stored.isEmpty() || text.isEmpty())
        return false;
    if (!isHash(stored)) {
        // An older file kept the password as typed: compared this once, then only its
        // hash stays.
        const bool same = stored == text;
        store(user, hash(stored), nullptr);
        return same;
    }
    if (!sodiumReady())
        return false;
    const QByteArray hashed = stored.toLatin1();
    QByteArray clear = text.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hashed.constData(), clear.constData(),
                                             static_cast<unsigned long long>(clear.size())) == 0;
    sodium_memzero(clear.data(), size_t(clear.size()));
    return ok;
}

bool PasswordStore::set(int user, const QString &password, QString *error)
{
    const QString hashed = hash(password.trimmed());
    if (hashed.isEmpty()) {
        if (error)
            *error = QStringLiteral("impossibile cifrare la password");
        return false;
    }
    return store(user, hashed, error);
}

bool PasswordStore::store(int user, const QString &hashed, QString *error)
{
    if (hashed.isEmpty())
        return false;
    m_settings.setValue(kSection, keyFor(user), hashed);
    if (m_settings.value(kSection, keyFor(user)) != hashed) {
        if (error)
            *error = QStringLiteral("impossibile scrivere le impostazioni: ") + m_settings.path();
        return false;
    }
    // The data folder knows from now on that this user has a password.
    return !m_service || PasswordMarks(*m_service).set(user, error);
}

int PasswordStore::upgradeClearValues()
{
    int replaced = 0;
    for (int user = 1; user <= 3; ++user) {
        const QString stored = m_settings.value(kSection, keyFor(user)).trimmed();
        if (!stored.isEmpty() && !isHash(stored) && store(user, hash(stored), nullptr))
            ++replaced;
    }
    return replaced;
}
