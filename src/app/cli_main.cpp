#include "CalcCommand.h"
#include "GenerateCommand.h"
#include "ImportMdbCommand.h"
#include "MillewinDemoCommand.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QString usage()
{
    return QStringLiteral("uso: velk-cli <comando> [opzioni]\n\n"
                          "comandi:\n"
                          "  calc       calcolo libero della nuova dose settimanale (velk-cli calc --help)\n"
                          "  generate   archivio sintetico per prove e misure (velk-cli generate --help)\n"
                          "  import-mdb importa un archivio Jet (.mdb) esistente (velk-cli import-mdb --help)\n"
                          "  millewin-demo  crea il database Millewin di prova in PostgreSQL (velk-cli millewin-demo --help)\n");
}

} // namespace

// velk-cli: the program's work without windows, for scripts and checks.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velk-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("11.1"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << usage();
        return 2;
    }
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        out << usage();
        return 0;
    }
    const struct {
        const char *name;
        QString (*usage)();
        int (*run)(const QStringList &, QTextStream &, QTextStream &);
    } commands[] = {{"calc", calcCommandUsage, runCalcCommand},
                    {"generate", generateCommandUsage, runGenerateCommand},
                    {"import-mdb", importMdbCommandUsage, runImportMdbCommand},
                    {"millewin-demo", millewinDemoCommandUsage, runMillewinDemoCommand}};
    for (const auto &c : commands) {
        if (command != QLatin1String(c.name))
            continue;
        const QStringList rest = args.mid(1);
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            out << c.usage();
            return 0;
        }
        return c.run(rest, out, err);
    }
    err << "comando sconosciuto: " << command << "\n" << usage();
    return 2;
}
