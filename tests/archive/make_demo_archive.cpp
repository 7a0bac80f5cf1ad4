#include "ArchiveFixture.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

// Makes a data folder Velk can start on: the factory service database and an archive of
// made-up patients with their readings. An existing archive is never touched.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << "uso: velk-demo-archive CARTELLA [PAZIENTI]\n";
        return 2;
    }
    const QString folder = QDir(args.at(0)).absolutePath();
    const int count = args.size() > 1 ? args.at(1).toInt() : 300;
    QDir().mkpath(folder);
    const QString archivePath = Paths::archiveFile(folder);
    if (QFile::exists(archivePath)) {
        err << "l'archivio esiste già: " << archivePath << "\n";
        return 1;
    }
    QString error;
    if (!QFile::exists(Paths::serviceFile(folder)) &&
        !ServiceDb::create(Paths::serviceFile(folder), &error)) {
        err << error << "\n";
        return 1;
    }
    auto archive = ArchiveDb::create(archivePath, &error);
    if (!archive) {
        err << error << "\n";
        return 1;
    }
    QTextStream(stdout) << fillArchive(*archive, count) << " pazienti in " << archivePath << "\n";
    return 0;
}
