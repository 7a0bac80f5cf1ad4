#include <QCoreApplication>
#include <QTextStream>

// velk-cli: the program's work without windows, for scripts and checks.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velk-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << "uso: velk-cli <comando> [opzioni]\n";
        return args.isEmpty() ? 2 : 0;
    }
    err << "comando sconosciuto: " << args.first() << "\n";
    return 2;
}
