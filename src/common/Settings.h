#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

class QSettings;

/// The per-user settings store: text values addressed by section and key under the
/// application "Velk". Reading a missing key gives the default and writes nothing. The
/// file is readable by its owner only.
class Settings {
public:
    /// The store in the given INI file (tests, a data folder of its own).
    explicit Settings(const QString &iniPath);
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    /// The usual per-user location of the store.
    static QString defaultPath();
    /// The program's default for a known section and key (empty for unknown ones).
    static QString defaultValue(const QString &section, const QString &key);

    /// The stored text, or `fallback` when the key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    /// The stored text, or the program's default for that key.
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    /// Several keys of one section, written to the file together (one write, not one each:
    /// a window closing must not wait for the disk five times).
    void setValues(const QString &section, const QList<std::pair<QString, QString>> &values);
    bool contains(const QString &section, const QString &key) const;
    void remove(const QString &section, const QString &key);

    /// A "-1"/"0" switch: any stored text other than "0" (or empty) is on.
    bool isOn(const QString &section, const QString &key) const;
    /// Writes a switch the way most of the program does: "-1" on, "0" off.
    void setOn(const QString &section, const QString &key, bool on);

    QString path() const;
    void sync();

private:
    /// Keeps the file readable and writable by its owner only (`create`: makes it so
    /// when it does not exist yet).
    void protectFile(bool create) const;

    std::unique_ptr<QSettings> m_store;
};
