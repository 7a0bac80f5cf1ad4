#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

/// One column of a table of a Jet (Access) file.
struct JetColumn {
    enum class Type { Boolean, Integer, Single, Double, Decimal, DateTime, Text, Memo, Binary };
    QString name;
    Type type = Type::Text;
};

/// Where Jet tables are read from: a file, or rows a test lays out the same way.
class JetSource {
public:
    virtual ~JetSource() = default;
    /// The user tables, in the file's order.
    virtual QStringList tables() const = 0;
    /// The columns of `table`, in order; nothing when there is no such table.
    virtual std::optional<QList<JetColumn>> columns(const QString &table) const = 0;
    /// How many rows `table` has (for progress).
    virtual qint64 rowCount(const QString &table) const = 0;
    /// Calls `row` with each row of `table` in order, one value for each column; `row`
    /// returns false to stop. False, with the reason, when the table cannot be read.
    virtual bool read(const QString &table, const std::function<bool(const QVariantList &row)> &row,
                      QString *error = nullptr) const = 0;
};

/// Reads the tables of an existing Jet (Access .mdb) file, read only, through mdbtools.
///
/// Each row comes as one value per column: a null value as an invalid QVariant; yes/no
/// as bool; byte, integer and long integer as qlonglong; single as float and double as
/// double, exactly as stored; currency and decimal as their exact decimal text; a date
/// as a QDateTime in UTC holding the calendar day and time of day as stored (Jet keeps
/// no time zone); text and memo as QString (a Jet 3 file's code page 1252 and a Jet 4
/// file's Unicode alike); binary and OLE columns are not read (null).
class JetFile : public JetSource {
public:
    ~JetFile() override;
    JetFile(const JetFile &) = delete;
    JetFile &operator=(const JetFile &) = delete;

    /// Opens the file; nothing, with the reason, when it is not a Jet file.
    static std::unique_ptr<JetFile> open(const QString &path, QString *error = nullptr);

    QStringList tables() const override;
    std::optional<QList<JetColumn>> columns(const QString &table) const override;
    /// How many rows the file says `table` has.
    qint64 rowCount(const QString &table) const override;
    /// Also false when a text is longer than the reader takes whole (`maxTextBytes`).
    bool read(const QString &table, const std::function<bool(const QVariantList &row)> &row,
              QString *error = nullptr) const override;

    /// The longest text or memo value read whole, in bytes of UTF-8.
    static constexpr int maxTextBytes = 1 << 20;

private:
    struct Handle;
    explicit JetFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

/// A Jet date (days since 30 December 1899, the fraction the time of day, the fraction
/// counted forward from midnight also before 1900) as a UTC QDateTime to the second.
QDateTime jetDateTime(double value);
