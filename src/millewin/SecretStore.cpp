#include "SecretStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Velk");

// The desktop's secret store through QtKeychain, waiting for each answer. Where it has
// no service, or refuses, the file takes over.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &fallbackFile) : m_file(fallbackFile) {}

    std::optional<QString> read(const QString &key) override
    {
        if (m_useFile)
            return m_file.read(key);
        QKeychain::ReadPasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key);
        run(job);
        if (job.error() == QKeychain::NoError)
            return job.textData();
        if (job.error() == QKeychain::EntryNotFound)
            return m_file.read(key); // kept in the file while the desktop had no store
        m_useFile = true;
        return m_file.read(key);
    }

    bool write(const QString &key, const QString &value, QString *error) override
    {
        if (!m_useFile) {
            QKeychain::WritePasswordJob job(kService);
            job.setAutoDelete(false);
            job.setKey(key);
            job.setTextData(value);
            run(job);
            if (job.error() == QKeychain::NoError) {
                // An older copy in the file must not outlive the new one.
                if (m_file.read(key))
                    m_file.write(key, QString());
                return true;
            }
            m_useFile = true;
        }
        return m_file.write(key, value, error);
    }

private:
    static void run(QKeychain::Job &job)
    {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
    }

    FileSecretStore m_file;
    bool m_useFile = false;
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::forUser(const QString &fallbackFile)
{
    // Without a session bus there is no secret service to ask ($VELK_NO_KEYRING: never ask).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsSet("VELK_NO_KEYRING"))
        return std::make_unique<FileSecretStore>(fallbackFile);
    return std::make_unique<KeychainSecretStore>(fallbackFile);
}
