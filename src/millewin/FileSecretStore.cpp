#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace {

// One secret a line: the key, a tab, the value in base64 (any character may be in it).
QMap<QString, QString> readAll(const QString &path)
{
    QMap<QString, QString> secrets;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return secrets;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            secrets.insert(QString::fromUtf8(line.left(tab)),
                           QString::fromUtf8(QByteArray::fromBase64(line.mid(tab + 1))));
    }
    return secrets;
}

} // namespace

std::optional<QString> FileSecretStore::read(const QString &key)
{
    const QMap<QString, QString> secrets = readAll(m_path);
    const auto it = secrets.constFind(key);
    if (it == secrets.constEnd())
        return std::nullopt;
    return *it;
}

bool FileSecretStore::write(const QString &key, const QString &value, QString *error)
{
    QMap<QString, QString> secrets = readAll(m_path);
    secrets.insert(key, value);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The file is closed to everyone else before the secret goes into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = QStringLiteral("impossibile scrivere il file ") + m_path + QStringLiteral(": ") +
                     file.errorString();
        return false;
    }
    for (auto it = secrets.constBegin(); it != secrets.constEnd(); ++it)
        file.write(it.key().toUtf8() + '\t' + it.value().toUtf8().toBase64() + '\n');
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("impossibile scrivere il file ") + m_path + QStringLiteral(": ") +
                     file.errorString();
        return false;
    }
    return true;
}
