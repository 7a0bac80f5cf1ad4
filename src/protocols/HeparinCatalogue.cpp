#include "HeparinCatalogue.h"

#include "CsvTable.h"
#include "NumberFormat.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// One row of an update file, by column name; false with the reason when it cannot be
// taken.
bool takeRow(int line, const QString &name, const QString &shortDescription, const QString &price,
             const QString &dosage, const QString &regimen, QList<HeparinProduct> &products, QString *error)
{
    HeparinProduct p;
    p.name = name.trimmed();
    if (p.name.isEmpty()) {
        setError(error, QStringLiteral("riga %1: nome del prodotto (descrizione) mancante").arg(line));
        return false;
    }
    // The plan doses the heparin by the units of one syringe, read from the name.
    if (p.units() <= 0) {
        setError(error, QStringLiteral("riga %1: unità della siringa non leggibili dal nome (%2)").arg(line).arg(p.name));
        return false;
    }
    p.shortDescription = shortDescription.trimmed();
    p.dosage = dosage.trimmed();
    if (!price.trimmed().isEmpty()) {
        const std::optional<double> value = NumberFormat::parse(price);
        if (!value || *value < 0) {
            setError(error, QStringLiteral("riga %1: prezzo non valido (%2)").arg(line).arg(price));
            return false;
        }
        p.price = *value;
    }
    // The injections a day at therapeutic strength; a file made before the column, or a
    // prophylactic strength, leaves it empty.
    const QString r = regimen.trimmed();
    if (!r.isEmpty()) {
        const std::optional<double> value = NumberFormat::parse(r);
        if (!value || (*value != 1 && *value != 2)) {
            setError(error, QStringLiteral("riga %1: regime non valido (%2): 1 o 2 iniezioni al giorno")
                                .arg(line)
                                .arg(r));
            return false;
        }
        p.therapeuticRegimen = int(*value);
    }
    products << p;
    return true;
}

bool readCsv(const QString &path, QList<HeparinProduct> &products, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("file non leggibile: ") + file.errorString());
        return false;
    }
    QString why;
    const std::optional<CsvTable> read = CsvTable::parseStrict(QString::fromUtf8(file.readAll()), &why);
    if (!read) {
        setError(error, why);
        return false;
    }
    const CsvTable &csv = *read;
    QStringList columns;
    for (const QString &c : csv.columns)
        columns << c.trimmed().toLower();
    const qsizetype name = columns.indexOf(QStringLiteral("descrizione"));
    if (name < 0) {
        setError(error, QStringLiteral("il file non ha la colonna descrizione"));
        return false;
    }
    const qsizetype description = columns.indexOf(QStringLiteral("descr_alter"));
    const qsizetype price = columns.indexOf(QStringLiteral("euro_pz1"));
    const qsizetype dosage = columns.indexOf(QStringLiteral("posologia"));
    const qsizetype regimen = columns.indexOf(QStringLiteral("regime"));
    auto field = [](const QStringList &row, qsizetype i) { return i < 0 ? QString() : row.value(i); };
    for (int r = 0; r < csv.rows.size(); ++r) {
        const QStringList &row = csv.rows[r];
        if (!takeRow(csv.rowLines[r], field(row, name), field(row, description), field(row, price), field(row, dosage),
                     field(row, regimen), products, error))
            return false;
    }
    return true;
}

bool readSqlite(const QString &path, QList<HeparinProduct> &products, QString *error)
{
    const QString connection =
        QStringLiteral("velk_eparine_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            setError(error, QStringLiteral("file non leggibile: ") + db.lastError().text());
        } else if (!db.tables().contains(QStringLiteral("new_eparina"))) {
            setError(error, QStringLiteral("il file non contiene la tabella new_eparina"));
        } else {
            const QSqlRecord columns = db.record(QStringLiteral("new_eparina"));
            if (columns.indexOf(QStringLiteral("descrizione")) < 0) {
                setError(error, QStringLiteral("la tabella new_eparina non ha la colonna descrizione"));
            } else {
                auto column = [&columns](const char *name) {
                    return columns.indexOf(QLatin1String(name)) < 0 ? QStringLiteral("NULL")
                                                                    : QString::fromLatin1(name);
                };
                // Column names come from our own list, never from the file.
                QSqlQuery q(db);
                if (!q.exec(
                        QStringLiteral("SELECT descrizione, %1, %2, %3, %4 FROM new_eparina ORDER BY rowid")
                            .arg(column("descr_alter"), column("euro_pz1"), column("posologia"),
                                 column("regime")))) {
                    setError(error, q.lastError().text());
                } else {
                    ok = true;
                    int line = 0;
                    while (ok && q.next()) {
                        ++line;
                        ok =
                            takeRow(line, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(), products, error);
                    }
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

QList<HeparinProduct> HeparinCatalogue::from(const QString &searchText, QString *error) const
{
    QList<HeparinProduct> list;
    QSqlQuery q(m_db);
    const QString select =
        QStringLiteral("SELECT descrizione, descr_alter, euro_pz1, posologia, regime FROM new_eparina ");
    const QString order = QStringLiteral(" ORDER BY descrizione COLLATE NOCASE, id");
    if (searchText.isEmpty()) {
        q.prepare(select + order);
    } else {
        q.prepare(select + QStringLiteral("WHERE descrizione >= ? COLLATE NOCASE") + order);
        q.addBindValue(searchText);
    }
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return list;
    }
    while (q.next()) {
        HeparinProduct p;
        p.name = q.value(0).toString();
        p.shortDescription = q.value(1).toString();
        if (!q.value(2).isNull())
            p.price = q.value(2).toDouble();
        p.dosage = q.value(3).toString();
        if (!q.value(4).isNull())
            p.therapeuticRegimen = q.value(4).toInt();
        list << p;
    }
    return list;
}

bool HeparinCatalogue::replaceAll(const QList<HeparinProduct> &products, QString *error)
{
    if (!m_db.transaction()) {
        setError(error, m_db.lastError().text());
        return false;
    }
    auto fail = [&](const QString &text) {
        m_db.rollback();
        setError(error, text);
        return false;
    };
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("DELETE FROM new_eparina")))
        return fail(q.lastError().text());
    if (!q.prepare(
            QStringLiteral("INSERT INTO new_eparina (descrizione, descr_alter, euro_pz1, posologia, regime) "
                           "VALUES (?, ?, ?, ?, ?)")))
        return fail(q.lastError().text());
    for (const HeparinProduct &p : products) {
        q.bindValue(0, p.name);
        q.bindValue(1, p.shortDescription);
        q.bindValue(2, p.price ? QVariant(*p.price) : QVariant(QMetaType(QMetaType::Double)));
        q.bindValue(3, p.dosage);
        q.bindValue(4, p.therapeuticRegimen ? QVariant(*p.therapeuticRegimen)
                                            : QVariant(QMetaType(QMetaType::Int)));
        if (!q.exec())
            return fail(p.name + QStringLiteral(": ") + q.lastError().text());
    }
    if (!m_db.commit())
        return fail(m_db.lastError().text());
    return true;
}

bool HeparinCatalogue::readUpdateFile(const QString &path, QList<HeparinProduct> &products, QString *error)
{
    products.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("file non leggibile: ") + file.errorString());
        return false;
    }
    const bool sqlite = file.read(16) == QByteArray("SQLite format 3", 16);
    file.close();
    const bool ok = sqlite ? readSqlite(path, products, error) : readCsv(path, products, error);
    if (ok && products.isEmpty()) {
        setError(error, QStringLiteral("il file non contiene prodotti"));
        return false;
    }
    if (!ok)
        products.clear();
    return ok;
}
