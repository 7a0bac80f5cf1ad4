#include "MillewinDemoCommand.h"

#include "CommandOptions.h"
#include "Database.h"
#include "MillewinDemo.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Connects to the database of `address`, creating it first when the server has none of
// that name.
std::unique_ptr<Database> openOrCreate(const QString &address, QString *error)
{
    if (auto db = Database::openPostgres(address, error))
        return db;
    QUrl url(address);
    const QString name = url.path().mid(1);
    if (!QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$")).match(name).hasMatch())
        return nullptr;
    QUrl maintenance(url);
    maintenance.setPath(QStringLiteral("/postgres"));
    QString adminError;
    auto admin = Database::openPostgres(maintenance.toString(), &adminError);
    // The name was checked above: it can only be an identifier.
    if (!admin ||
        !admin->exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name),
                     {}, &adminError))
        return nullptr;
    return Database::openPostgres(address, error);
}

} // namespace

QString millewinDemoCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli millewin-demo --archive postgresql://utente@host:porta/database [--patients N] "
        "[--seed S]\n\n"
        "Crea in PostgreSQL il database di prova che fa le veci di Millewin (pazienti, problemi, risultati "
        "INR,\n"
        "catalogo esami, eparine e utenti), per provare il collegamento di Velk attraverso ODBC.\n"
        "Il database viene creato se non esiste; uno che contiene già le tabelle non viene toccato.\n\n"
        "  --archive   indirizzo del database PostgreSQL\n"
        "  --patients  numero di pazienti (predefinito 200)\n"
        "  --seed      seme dei dati casuali (predefinito 1)\n");
}

int runMillewinDemoCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    MillewinDemo::Options options;
    QString address;
    QString error;
    const std::optional<CommandOptions> read = readCommandOptions(
        args, {QStringLiteral("--archive"), QStringLiteral("--patients"), QStringLiteral("--seed")}, {},
        false, &error);
    if (!read) {
        err << error << "\n" << millewinDemoCommandUsage();
        return 2;
    }
    for (auto it = read->values.cbegin(); it != read->values.cend(); ++it) {
        const QString &word = it.key();
        const QString &value = it.value();
        bool ok = true;
        if (word == QLatin1String("--archive")) {
            address = value;
        } else if (word == QLatin1String("--patients")) {
            options.patients = value.toInt(&ok);
            ok = ok && options.patients >= 1 && options.patients <= 1000000;
        } else {
            options.seed = value.toUInt(&ok);
        }
        if (!ok) {
            err << "valore non valido per " << word << ": " << value << "\n";
            return 2;
        }
    }
    if (!Database::isPostgresUrl(address)) {
        err << "--archive deve essere un indirizzo postgresql://\n" << millewinDemoCommandUsage();
        return 2;
    }
    auto db = openOrCreate(address, &error);
    if (!db) {
        err << "impossibile aprire il database " << Database::withoutPassword(address) << ": " << error
            << "\n";
        return 1;
    }
    if (!MillewinDemo::createSchema(*db, &error) || !MillewinDemo::fill(*db, options, &error)) {
        err << "database Millewin di prova non creato: " << error << "\n";
        return 1;
    }
    out << "database Millewin di prova creato in " << Database::withoutPassword(address) << " con "
        << options.patients << " pazienti\n"
        << "utenti Millewin (nome / password):\n";
    for (const MillewinDemo::DemoUser &u : MillewinDemo::users())
        out << "  " << u.name << " / " << u.password << "\n";
    return 0;
}
