#include "JetFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <vector>

// mdbtools' header includes GLib inside its extern "C" block, which C++ headers refuse;
// GLib first, and the header finds it already there.
#include <glib.h>
#include <mdbtools.h>

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

JetColumn::Type typeOf(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return JetColumn::Type::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return JetColumn::Type::Integer;
    case MDB_FLOAT:
        return JetColumn::Type::Single;
    case MDB_DOUBLE:
        return JetColumn::Type::Double;
    case MDB_MONEY:
    case MDB_NUMERIC:
        return JetColumn::Type::Decimal;
    case MDB_DATETIME:
        return JetColumn::Type::DateTime;
    case MDB_TEXT:
        return JetColumn::Type::Text;
    case MDB_MEMO:
        return JetColumn::Type::Memo;
    default:
        return JetColumn::Type::Binary;
    }
}

MdbColumn *columnAt(MdbTableDef *table, unsigned i)
{
    return static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
}

// One table open for reading, closed with its definition.
struct OpenTable {
    MdbTableDef *def = nullptr;
    ~OpenTable()
    {
        if (def)
            mdb_free_tabledef(def);
    }
};

} // namespace

struct JetFile::Handle {
    MdbHandle *mdb = nullptr;
    QStringList tables;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }

    bool openTable(const QString &name, OpenTable &table) const
    {
        if (!tables.contains(name))
            return false;
        QByteArray utf8 = name.toUtf8();
        table.def = mdb_read_table_by_name(mdb, utf8.data(), MDB_TABLE);
        if (!table.def)
            return false;
        mdb_read_columns(table.def);
        return true;
    }
};

QDateTime jetDateTime(double value)
{
    const double day = std::trunc(value);
    // The time of day is the fraction's size whatever the sign: -1.25 is 29 December 1899, 06:00.
    qint64 seconds = qint64(std::llround(std::fabs(value - day) * 86400.0));
    QDate date = QDate(1899, 12, 30).addDays(qint64(day));
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

JetFile::JetFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

JetFile::~JetFile() = default;

std::unique_ptr<JetFile> JetFile::open(const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("file non trovato: ") + path);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb || !mdb_read_catalog(handle->mdb, MDB_TABLE)) {
        setError(error, QStringLiteral("il file non è un archivio Jet (Access) leggibile: ") + path);
        return nullptr;
    }
    for (unsigned i = 0; i < handle->mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(handle->mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            handle->tables << QString::fromUtf8(entry->object_name);
    }
    // Texts and memos whole, up to the size a value can have here.
    mdb_set_bind_size(handle->mdb, maxTextBytes + 1);
    return std::unique_ptr<JetFile>(new JetFile(std::move(handle)));
}

QStringList JetFile::tables() const
{
    return m_handle->tables;
}

std::optional<QList<JetColumn>> JetFile::columns(const QString &name) const
{
    OpenTable table;
    if (!m_handle->openTable(name, table))
        return std::nullopt;
    QList<JetColumn> out;
    for (unsigned i = 0; i < table.def->num_cols; ++i) {
        MdbColumn *c = columnAt(table.def, i);
        out.append({QString::fromUtf8(c->name), typeOf(c->col_type)});
    }
    return out;
}

qint64 JetFile::rowCount(const QString &name) const
{
    OpenTable table;
    return m_handle->openTable(name, table) ? qint64(table.def->num_rows) : 0;
}

bool JetFile::read(const QString &name, const std::function<bool(const QVariantList &)> &row,
                   QString *error) const
{
    OpenTable table;
    if (!m_handle->openTable(name, table))
        return setError(error, QStringLiteral("tabella non trovata: ") + name);
    MdbHandle *mdb = m_handle->mdb;
    const unsigned count = table.def->num_cols;
    // mdbtools writes each value as text into a buffer of the bind size.
    const size_t size = size_t(maxTextBytes) + 1;
    std::vector<std::vector<char>> buffers(count, std::vector<char>(size));
    std::vector<int> lengths(count, 0);
    std::vector<JetColumn::Type> types(count);
    for (unsigned i = 0; i < count; ++i) {
        types[i] = typeOf(columnAt(table.def, i)->col_type);
        mdb_bind_column(table.def, int(i) + 1, buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table.def);
    QVariantList values;
    values.reserve(count);
    while (mdb_fetch_row(table.def)) {
        values.clear();
        for (unsigned i = 0; i < count; ++i) {
            const MdbColumn *c = columnAt(table.def, i);
            // A null value has no place in the row; an empty text has one of no length.
            const bool null = c->cur_value_start == 0 && c->cur_value_len == 0;
            const char *text = buffers[i].data();
            switch (types[i]) {
            case JetColumn::Type::Boolean:
                values << QVariant(std::strcmp(text, "0") != 0 && text[0] != '\0');
                break;
            case JetColumn::Type::Integer:
                values << (null ? QVariant() : QVariant(QByteArray(text).toLongLong()));
                break;
            // The stored bits, not mdbtools' rounded text of them.
            case JetColumn::Type::Single:
                values << (null || c->cur_value_len != 4
                               ? QVariant()
                               : QVariant(mdb_get_single(mdb->pg_buf, c->cur_value_start)));
                break;
            case JetColumn::Type::Double:
                values << (null || c->cur_value_len != 8
                               ? QVariant()
                               : QVariant(mdb_get_double(mdb->pg_buf, c->cur_value_start)));
                break;
            case JetColumn::Type::DateTime:
                values << (null || c->cur_value_len != 8
                               ? QVariant()
                               : QVariant(jetDateTime(mdb_get_double(mdb->pg_buf, c->cur_value_start))));
                break;
            case JetColumn::Type::Decimal:
                values << (null ? QVariant() : QVariant(QString::fromLatin1(text)));
                break;
            case JetColumn::Type::Text:
            case JetColumn::Type::Memo:
                if (lengths[i] >= maxTextBytes)
                    return setError(error, QStringLiteral("tabella %1, colonna %2: un testo supera %3 bytes")
                                               .arg(name, QString::fromUtf8(c->name))
                                               .arg(maxTextBytes));
                values << (null ? QVariant() : QVariant(QString::fromUtf8(text, lengths[i])));
                break;
            case JetColumn::Type::Binary:
                values << QVariant();
                break;
            }
        }
        if (!row(values))
            break;
    }
    return true;
}
