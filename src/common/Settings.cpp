#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString keyOf(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

const QHash<QString, QString> &defaults()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("start/diagnostico"), QStringLiteral("0")},
        {QStringLiteral("start/nopass"), QStringLiteral("0")},
        {QStringLiteral("start/service_option"), QStringLiteral("0")},
        {QStringLiteral("start/service_shared_path"), QString()},
        {QStringLiteral("start/arc_remote"), QStringLiteral("0")},
        {QStringLiteral("start/arc_remote_path"), QString()},
        {QStringLiteral("Config/millemode"), QString()},
        {QStringLiteral("Config/INR_MW_Code"), QStringLiteral("2631")},
        {QStringLiteral("Config/INR_NT_Code"), QStringLiteral("90.75.4")},
        {QStringLiteral("Config/INR_DESCR"), QStringLiteral("INR")},
        {QStringLiteral("Config/INR_ORIGIN"),
         QStringLiteral("@:@origine=catalogo_veneto@:@ncomp=90.75.4A@:@branche=|3|@:@incomp=|89.02.V|")},
        {QStringLiteral("Config/TP_MWIN_Code"), QStringLiteral(" 961")},
        {QStringLiteral("Config/TP_DESCR"), QStringLiteral("INR")},
        {QStringLiteral("millewindb/Accertamenti"), QStringLiteral("1")},
        {QStringLiteral("millewindb/Diario"), QStringLiteral("1")},
        {QStringLiteral("millewindb/Sintetico"), QStringLiteral("1")},
        {QStringLiteral("pw/p1"), QString()},
        {QStringLiteral("pw/p2"), QString()},
        {QStringLiteral("pw/p3"), QString()},
        {QStringLiteral("users/1"), QString()},
    };
    return table;
}

} // namespace

Settings::Settings(const QString &iniPath)
    : m_store(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    // The store holds the access passwords' hashes: an older file readable by others is
    // closed to them at once.
    protectFile(false);
}

Settings::~Settings() = default;

QString Settings::defaultPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Velk/Velk.ini");
}

QString Settings::defaultValue(const QString &section, const QString &key)
{
    return defaults().value(keyOf(section, key));
}

QString Settings::value(const QString &section, const QString &key, const QString &fallback) const
{
    const QString k = keyOf(section, key);
    if (!m_store->contains(k))
        return fallback;
    return m_store->value(k).toString();
}

QString Settings::value(const QString &section, const QString &key) const
{
    return value(section, key, defaultValue(section, key));
}

void Settings::setValue(const QString &section, const QString &key, const QString &value)
{
    protectFile(true);
    m_store->setValue(keyOf(section, key), value);
    m_store->sync();
    protectFile(false);
}

void Settings::setValues(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    protectFile(true);
    for (const auto &[key, value] : values)
        m_store->setValue(keyOf(section, key), value);
    m_store->sync();
    protectFile(false);
}

bool Settings::contains(const QString &section, const QString &key) const
{
    return m_store->contains(keyOf(section, key));
}

void Settings::remove(const QString &section, const QString &key)
{
    m_store->remove(keyOf(section, key));
    m_store->sync();
    protectFile(false);
}

bool Settings::isOn(const QString &section, const QString &key) const
{
    const QString v = value(section, key).trimmed();
    return !v.isEmpty() && v != QLatin1String("0");
}

void Settings::setOn(const QString &section, const QString &key, bool on)
{
    setValue(section, key, on ? QStringLiteral("-1") : QStringLiteral("0"));
}

QString Settings::path() const
{
    return m_store->fileName();
}

void Settings::sync()
{
    m_store->sync();
    protectFile(false);
}

void Settings::protectFile(bool create) const
{
    const QString path = m_store->fileName();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        if (!create)
            return;
        // Made empty with owner-only rights before anything is written into it; the
        // store keeps a file's rights when it rewrites it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
        return;
    }
    if ((QFile::permissions(path) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        QFile::setPermissions(path, ownerOnly);
}
