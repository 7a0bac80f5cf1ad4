#include "JetCopy.h"
#include "JetFile.h"

#include <QCoreApplication>
#include <QTextStream>

// velk-jet-reader FILE.mdb COPY [TABLE...]: reads the list of tables of a Jet file and the
// tables named into the new file COPY (JetCopy). Velk starts it with limits on memory and
// time (JetReader): mdbtools may run away on a damaged file, and only this process goes
// then. Standard output carries "progresso\tTABLE\tDONE\tTOTAL" lines and, when the file
// cannot be read, one "errore\tREASON" line (exit status 1).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    auto refuse = [&out](const QString &why) {
        out << "errore\t" << QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        out.flush();
        return 1;
    };
    if (args.size() < 2)
        return refuse(QStringLiteral("uso: velk-jet-reader FILE.mdb COPIA [TABELLA...]"));
    QString error;
    std::unique_ptr<JetFile> file = JetFile::open(args[0], &error);
    if (!file)
        return refuse(error);
    const bool ok = JetCopy::write(
        *file, args.mid(2), args[1],
        [&out](const QString &table, qint64 done, qint64 total) {
            out << "progresso\t" << table << "\t" << done << "\t" << total << "\n";
            out.flush();
        },
        &error);
    return ok ? 0 : refuse(error);
}
