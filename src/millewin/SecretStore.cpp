#include "SecretStore.h"

std::unique_ptr<SecretStore> SecretStore::forUser(const QString &fallbackFile)
{
    return std::make_unique<FileSecretStore>(fallbackFile);
}
