#include "GenerateCommand.h"

#include "CommandOptions.h"

#include "ArchiveDb.h"
#include "ArchiveGenerator.h"
#include "CrashPoint.h"
#include "DataFolderCreation.h"
#include "Database.h"
#include "FolderLock.h"
#include "Paths.h"
#include "ServiceDb.h"
#include "UserStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlError>

namespace {

struct Options {
    int patients = 1000;
    int years = 5;
    quint32 seed = 1;
    QString home;
    QString archive;
    QDate today;
    QString doctor; ///< empty: the demo name, unless the folder already names a doctor
};

const QString kDemoDoctor = QStringLiteral("Dott. Demo Velk");
const QDate kEarliestToday(1950, 1, 1);
const QDate kLatestToday(2199, 12, 31);

bool wholeNumber(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool parse(const QStringList &args, Options &o, QString &error)
{
    static const QStringList known = {QStringLiteral("--patients"), QStringLiteral("--years"),
                                      QStringLiteral("--seed"),     QStringLiteral("--home"),
                                      QStringLiteral("--archive"),  QStringLiteral("--today"),
                                      QStringLiteral("--doctor")};
    const std::optional<CommandOptions> read = readCommandOptions(args, known, {}, false, &error);
    if (!read)
        return false;
    const QHash<QString, QString> &values = read->values;
    qint64 n = 0;
    if (values.contains(QStringLiteral("--patients"))) {
        if (!wholeNumber(values.value(QStringLiteral("--patients")), 1, 10000000, &n)) {
            error = QStringLiteral("--patients deve essere un numero tra 1 e 10000000");
            return false;
        }
        o.patients = int(n);
    }
    if (values.contains(QStringLiteral("--years"))) {
        if (!wholeNumber(values.value(QStringLiteral("--years")), 1, 60, &n)) {
            error = QStringLiteral("--years deve essere un numero tra 1 e 60");
            return false;
        }
        o.years = int(n);
    }
    if (values.contains(QStringLiteral("--seed"))) {
        if (!wholeNumber(values.value(QStringLiteral("--seed")), 0, 4294967295LL, &n)) {
            error = QStringLiteral("--seed deve essere un numero tra 0 e 4294967295");
            return false;
        }
        o.seed = quint32(n);
    }
    o.home = values.value(QStringLiteral("--home"));
    if (o.home.isEmpty()) {
        error = QStringLiteral("manca --home CARTELLA");
        return false;
    }
    o.archive = values.value(QStringLiteral("--archive"));
    if (values.contains(QStringLiteral("--archive")) && !Database::isPostgresUrl(o.archive)) {
        error = QStringLiteral("--archive deve essere un indirizzo postgresql://utente@host:porta/db (l'archivio "
                               "della cartella si scrive senza --archive)");
        return false;
    }
    if (values.contains(QStringLiteral("--doctor"))) {
        o.doctor = values.value(QStringLiteral("--doctor")).trimmed();
        if (o.doctor.isEmpty() || o.doctor.size() > UserStore::MaxNameLength) {
            error = QStringLiteral("--doctor deve essere un nome di 1-%1 caratteri")
                        .arg(UserStore::MaxNameLength);
            return false;
        }
    }
    if (values.contains(QStringLiteral("--today"))) {
        o.today = QDate::fromString(values.value(QStringLiteral("--today")), Qt::ISODate);
        // The archive reaches a century before (births) and weeks after (controls): dates
        // far out would leave no date the archive can hold.
        if (!o.today.isValid() || o.today < kEarliestToday || o.today > kLatestToday) {
            error = QStringLiteral("--today deve essere una data AAAA-MM-GG tra %1 e %2")
                        .arg(kEarliestToday.toString(Qt::ISODate), kLatestToday.toString(Qt::ISODate));
            return false;
        }
    }
    return true;
}

} // namespace

QString generateCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli generate --home CARTELLA [--patients N] [--years A] [--seed S]\n"
        "                       [--today AAAA-MM-GG] [--archive postgresql://utente@host:porta/db]\n"
        "                       [--doctor NOME]\n"
        "Scrive un archivio sintetico (pazienti, rilievi, eventi) nella cartella dei dati, con il\n"
        "database di servizio se manca; con --archive lo scrive in quell'archivio (vuoto).\n"
        "Lo stesso seme, con le stesse opzioni e la stessa --today, dà lo stesso archivio.\n"
        "--doctor dà il nome del medico (utente 1) alla cartella, così che Velk non lo chieda al\n"
        "primo avvio; senza l'opzione una cartella che non ne nomina nessuno prende \"Dott. Demo Velk\".\n");
}

int runGenerateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    QString error;
    if (!parse(args, o, error)) {
        err << "velk-cli generate: " << error << "\n" << generateCommandUsage();
        err.flush();
        return 2;
    }
    const QString home = QDir(o.home).absolutePath();
    GeneratorOptions options;
    options.patients = o.patients;
    options.years = o.years;
    options.seed = o.seed;
    options.today = o.today.isValid() ? o.today : QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    auto progress = [&err](int done) {
        CrashPoint::reached("generate:lotto");
        if (done % 10000 == 0)
            err << "pazienti: " << done << "\n" << Qt::flush;
    };

    // The folder as Velk takes it: one program at a time.
    FolderLock lock(home);
    const FolderLock::Outcome locked = lock.take(true);
    auto failed = [&](const QString &why) {
        err << "velk-cli generate: " << why << "\n";
        err.flush();
        lock.abandon();
        return 1;
    };
    if (locked != FolderLock::Outcome::Taken) {
        err << "velk-cli generate: " << FolderLock::message(locked, home) << "\n";
        err.flush();
        return 1;
    }

    // The folder names its doctor, so that Velk starts on it without asking.
    auto nameDoctor = [&o](ServiceDb &service, QString *why) {
        UserStore users(service);
        if (o.doctor.isEmpty() && users.anyNamed())
            return true;
        QStringList names = users.names();
        names[0] = o.doctor.isEmpty() ? kDemoDoctor : o.doctor;
        return users.setNames(names, why);
    };

    std::optional<GeneratedCounts> counts;
    QString written;
    const QString servicePath = Paths::serviceFile(home);
    if (!o.archive.isEmpty()) {
        // The server first: when it cannot be reached, nothing is made in the folder. The
        // archive's tables, the check that it is empty and every row go in one
        // transaction under the lock of the archive's tables: all of it or nothing, and
        // one of two runs on the same archive.
        std::unique_ptr<ArchiveDb> archive = ArchiveDb::claimEmpty(o.archive, &error);
        if (!archive)
            return failed(error);
        const bool madeService = !QFile::exists(servicePath);
        auto failedWithService = [&](const QString &why) {
            archive.reset();
            if (madeService)
                QFile::remove(servicePath);
            return failed(why);
        };
        if (madeService && DataFolderCreation::resume(home, &error) == DataFolderCreation::Resumed::Failed)
            return failed(error);
        std::unique_ptr<ServiceDb> service =
            madeService ? ServiceDb::create(servicePath, &error) : ServiceDb::open(servicePath, &error);
        if (!service || !nameDoctor(*service, &error))
            return failedWithService(error);
        options.callerTransaction = true;
        counts = ArchiveGenerator(*service, service->doctorCode()).write(*archive, options, &error, progress);
        if (!counts)
            return failedWithService(error);
        if (!archive->db().commit())
            return failedWithService(archive->db().lastError().text());
        written = Database::withoutPassword(o.archive);
    } else {
        // The folder's archive is made aside and moved into place when complete, with the
        // service database when the folder has none: a kill leaves the folder as it was,
        // or complete.
        if (DataFolderCreation::resume(home, &error) == DataFolderCreation::Resumed::Failed)
            return failed(error);
        const QString archivePath = Paths::archiveFile(home);
        if (QFile::exists(archivePath))
            return failed(QStringLiteral("il file esiste già: %1").arg(archivePath));
        if (QFile::exists(servicePath) && !ServiceDb::isIncomplete(servicePath) &&
            !ServiceDb::open(servicePath, &error))
            return failed(error);
        const bool made = DataFolderCreation::create(
            home, &error, [&](ServiceDb &service, ArchiveDb &archive, QString *why) {
                if (!nameDoctor(service, why))
                    return false;
                counts =
                    ArchiveGenerator(service, service.doctorCode()).write(archive, options, why, progress);
                return counts.has_value();
            });
        if (!made)
            counts.reset();
        written = archivePath;
    }
    if (!counts)
        return failed(error);
    out << "pazienti: " << counts->patients << " rilievi: " << counts->readings
        << " eventi: " << counts->events << " in " << written << " (" << timer.elapsed() / 1000.0 << " s)\n";
    out.flush();
    return 0;
}
