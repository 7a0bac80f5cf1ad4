#include "ArchiveDb.h"
#include "Database.h"
#include "FilePermissions.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The usual umask, which gives a new file 0644 and a new folder 0755.
struct Umask022 {
    mode_t old = ::umask(022);
    ~Umask022() { ::umask(old); }
};

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<Session> startIn(ShellFixture &f, const QString &folder)
{
    auto settings = std::make_unique<Settings>(f.folder.file(QStringLiteral("Velk.ini")));
    settings->setValue(QStringLiteral("start"), QStringLiteral("nopass"), QStringLiteral("-1"));
    auto session = std::make_unique<Session>(folder, std::move(settings),
                                             std::make_unique<FixedClock>(QDate(2026, 3, 2)));
    StartUp startUp(*session, f.prompter);
    FixtureAccessDialogs dialogs(f.prompter, f.doctor);
    startUp.setAccessDialogs(&dialogs);
    if (startUp.run({}) != StartUp::Outcome::Ready)
        return nullptr;
    return session;
}

} // namespace

TEST(PrivateFiles, AFirstStartMakesTheDataFolderAndEveryFileInItTheUsersAlone)
{
    Umask022 umask;
    ShellFixture f;
    const QString folder = f.folder.file(QStringLiteral("dati"));
    auto session = startIn(f, folder);
    ASSERT_TRUE(session) << qPrintable(f.prompter.texts().join(QLatin1Char('\n')));
    session->log().write(QStringLiteral(">[prova]riga"));
    EXPECT_EQ(FilePermissions::modeOf(folder), 0700u);
    // A write in progress: the archive's journal is there, with the archive's permissions.
    ASSERT_TRUE(session->archive()->database().exec(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(session->archive()->database().exec(
        QStringLiteral("INSERT INTO clienti (id, cognome, nome) VALUES ('PROVA', 'Prova', 'Anna')")));
    for (const char *file :
         {"arc2003.db", "arc2003.db-journal", "service.db", "velklog.txt", "velk.lock", "arc2003.db-velk"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(file))));
        EXPECT_EQ(FilePermissions::modeOf(QDir(folder).filePath(QString::fromLatin1(file))), 0600u);
    }
    session->archive()->database().exec(QStringLiteral("ROLLBACK"));
}

TEST(PrivateFiles, WiderFilesOfAnEarlierVelkAreNarrowedOnceWithALogLine)
{
    Umask022 umask;
    ShellFixture f;
    const QString folder = f.folder.file(QStringLiteral("dati"));
    {
        auto session = startIn(f, folder);
        ASSERT_TRUE(session);
    }
    // As an earlier Velk, or a copy restored under the usual umask, left them.
    const QDir dir(folder);
    ASSERT_TRUE(dir.mkpath(QStringLiteral("backup")));
    QFile old(dir.filePath(QStringLiteral("backup/arc2003-2026-01-01.db")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    const struct {
        const char *path;
        unsigned before, after;
    } items[] = {{"", 0755, 0700},           {"arc2003.db", 0644, 0600},
                 {"service.db", 0664, 0600}, {"velklog.txt", 0644, 0600},
                 {"backup", 0755, 0700},     {"backup/arc2003-2026-01-01.db", 0644, 0600}};
    for (const auto &i : items)
        ASSERT_TRUE(FilePermissions::setMode(dir.filePath(QString::fromLatin1(i.path)), i.before));
    // A file of the folder that is not Velk's is none of its business.
    QFile mine(dir.filePath(QStringLiteral("appunti.txt")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    ASSERT_TRUE(FilePermissions::setMode(mine.fileName(), 0644));

    auto session = startIn(f, folder);
    ASSERT_TRUE(session);
    const QString log = readFile(dir.filePath(QStringLiteral("velklog.txt")));
    for (const auto &i : items) {
        SCOPED_TRACE(i.path);
        const QString path = QDir::cleanPath(dir.filePath(QString::fromLatin1(i.path)));
        EXPECT_EQ(FilePermissions::modeOf(path), i.after);
        EXPECT_EQ(log.count(QStringLiteral("permessi ristretti al solo proprietario: ") + path +
                            QStringLiteral(" (") + FilePermissions::octal(i.before) + QStringLiteral(" -> ") +
                            FilePermissions::octal(i.after) + QStringLiteral(")")),
                  1);
    }
    EXPECT_EQ(FilePermissions::modeOf(mine.fileName()), 0644u);
    session.reset();

    // Once: the next start finds nothing to narrow.
    const qsizetype lines = log.count(QStringLiteral("permessi ristretti"));
    ASSERT_TRUE(startIn(f, folder));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("velklog.txt"))).count(QStringLiteral("permessi ristretti")),
              lines);
}
