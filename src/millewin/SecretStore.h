#pragma once

#include <QString>
#include <memory>
#include <optional>

/// Where Velk keeps a secret of the user's (the Millewin account's password): the
/// desktop's secret store when it has one, otherwise a file only its owner can read.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The secret kept under `key`, nothing when none is kept.
    virtual std::optional<QString> read(const QString &key) = 0;
    /// Keeps `value` under `key`; false, with the reason, when it could not be kept.
    virtual bool write(const QString &key, const QString &value, QString *error = nullptr) = 0;

    /// The store for this user: the desktop's secret store when one answers, otherwise
    /// `fallbackFile`.
    static std::unique_ptr<SecretStore> forUser(const QString &fallbackFile);
};

/// Secrets in a file readable and writable by its owner only.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(const QString &path) : m_path(path) {}
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &value, QString *error = nullptr) override;
    QString path() const { return m_path; }

private:
    QString m_path;
};
