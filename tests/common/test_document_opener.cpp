#include "DesktopHandler.h"
#include "DocumentOpener.h"
#include "FakeDesktop.h"
#include "FilePermissions.h"
#include "HelpDocuments.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString shippedHelpFolder()
{
    return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/resources/help");
}

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(HelpDocuments, EveryHelpEntryPointsAtADocumentThatShipsWithTheProgram)
{
    QStringList names = HelpDocuments::all();
    EXPECT_EQ(names.size(), 24);
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const QString &name : names) {
        const QString path = shippedHelpFolder() + QLatin1Char('/') + name;
        ASSERT_TRUE(QFileInfo(path).isFile()) << name.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"it\">"))) << name.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>"))) << name.toStdString();
        EXPECT_GT(text.size(), 600) << name.toStdString();
    }
}

TEST(HelpDocuments, TheLinksBetweenHelpPagesLeadToPagesThatExist)
{
    const QDir folder(shippedHelpFolder());
    for (const QString &page : folder.entryList({QStringLiteral("*.htm")})) {
        QFile f(folder.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression link(QStringLiteral("href=\"([^\":#]+)\""));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(folder.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(DocumentOpener, ADocumentGoesToTheDesktopsProgramForItsType)
{
    FakeDesktop desktop;
    ScriptedPrompter prompter;
    DesktopHandler handler;
    DocumentOpener opener(handler, shippedHelpFolder(), &prompter);
    EXPECT_EQ(opener.apri_documento(QStringLiteral("menu.htm")), DocumentOpener::Outcome::Opened);
    EXPECT_EQ(desktop.arguments(QStringLiteral("xdg-open")),
              QStringList{shippedHelpFolder() + QStringLiteral("/menu.htm")});
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST(DocumentOpener, AMissingDocumentIsNamedAndNothingIsStarted)
{
    FakeDesktop desktop;
    ScriptedPrompter prompter;
    DesktopHandler handler;
    QTemporaryDir folder;
    DocumentOpener opener(handler, folder.path(), &prompter);
    for (const QString &name : {QStringLiteral("manca.htm"), QStringLiteral("../help/help.htm"), QString()}) {
        EXPECT_EQ(opener.apri_documento(name), DocumentOpener::Outcome::Missing);
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("documento non disponibile: ") + name);
    }
    EXPECT_TRUE(desktop.arguments(QStringLiteral("xdg-open"), 300).isEmpty());
}

TEST(DocumentOpener, ATypeWithoutAProgramIsOfferedToTheDesktopsPrograms)
{
    FakeDesktop desktop(QString(), QStringLiteral("application/x-velk-test"));
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit() + "/none");
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("applications")));
    const QString recorder = data.path() + QStringLiteral("/recorder.sh");
    touch(recorder, "#!/bin/sh\n" + FakeDesktop::recorder().toUtf8());
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    touch(data.path() + QStringLiteral("/applications/lettore.desktop"),
          "[Desktop Entry]\nType=Application\nName=Lettore, di prova\nName[it]=Lettore di prova\nExec=" +
              recorder.toUtf8() + " --nuovo %f\nMimeType=application/x-velk-test;text/plain;\n");
    touch(data.path() + QStringLiteral("/applications/altro.desktop"),
          "[Desktop Entry]\nType=Application\nName=Altro\nExec=altro %U\n");
    touch(data.path() + QStringLiteral("/applications/nascosto.desktop"),
          "[Desktop Entry]\nType=Application\nName=Nascosto\nNoDisplay=true\nExec=nascosto %f\n");
    touch(data.path() + QStringLiteral("/applications/senza_file.desktop"),
          "[Desktop Entry]\nType=Application\nName=Senza file\nExec=orologio\n");

    QTemporaryDir help;
    touch(help.filePath(QStringLiteral("guida.xyz")));
    DesktopHandler handler;
    ScriptedPrompter prompter;
    DocumentOpener opener(handler, help.path(), &prompter);
    QStringList offered;
    opener.setProgramChooser(
        [&](const QString &, const QList<DesktopProgram> &programs) -> std::optional<int> {
            for (const DesktopProgram &p : programs)
                offered << p.name;
            return 0;
        });
    EXPECT_EQ(opener.apri_documento(QStringLiteral("guida.xyz")), DocumentOpener::Outcome::OpenedWith);
    // The program declaring the type comes first; hidden ones and those taking no file
    // are not offered.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Lettore di prova"), QStringLiteral("Altro")}));
    const QStringList args = FakeDesktop::recorded(recorder);
    EXPECT_EQ(args, (QStringList{QStringLiteral("--nuovo"), help.filePath(QStringLiteral("guida.xyz"))}));
    EXPECT_TRUE(desktop.arguments(QStringLiteral("xdg-open"), 300).isEmpty());

    // Cancelled: nothing is opened.
    opener.setProgramChooser(
        [](const QString &, const QList<DesktopProgram> &) { return std::optional<int>(); });
    EXPECT_EQ(opener.apri_documento(QStringLiteral("guida.xyz")), DocumentOpener::Outcome::Cancelled);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST(DocumentOpener, WithoutXdgOpenTheDoctorIsToldAndTheFailureLogged)
{
    FakeDesktop desktop;
    desktop.remove(QStringLiteral("xdg-open"));
    desktop.remove(QStringLiteral("xdg-mime"));
    ScriptedPrompter prompter;
    DesktopHandler handler;
    DocumentOpener opener(handler, shippedHelpFolder(), &prompter);
    EXPECT_EQ(opener.apri_documento(QStringLiteral("help.htm")), DocumentOpener::Outcome::Failed);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("Il documento non può essere aperto")));
}

TEST(DocumentOpener, TheCommandOfADesktopFileTakesTheFileInPlaceOfItsFieldCode)
{
    const QString file = QStringLiteral("/tmp/a b.htm");
    EXPECT_EQ(DocumentOpener::commandFor({QStringLiteral("x"), QStringLiteral("evince %U"), false}, file),
              (QStringList{QStringLiteral("evince"), QStringLiteral("file:///tmp/a b.htm")}));
    EXPECT_EQ(DocumentOpener::commandFor(
                  {QStringLiteral("x"), QStringLiteral("\"my viewer\" -i %i %f"), false}, file),
              (QStringList{QStringLiteral("my viewer"), QStringLiteral("-i"), file}));
    EXPECT_EQ(
        DocumentOpener::commandFor({QStringLiteral("x"), QStringLiteral("viewer --x=50%%"), false}, file),
        (QStringList{QStringLiteral("viewer"), QStringLiteral("--x=50%"), file}));
}

TEST(FilePermissions, AFileGetsWhatTheUmaskGivesANewFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("referto.pdf"));
    touch(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const mode_t old = ::umask(0027);
    EXPECT_EQ(FilePermissions::newFileMode(), 0640u);
    EXPECT_TRUE(FilePermissions::followUmask(path));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ::umask(0077);
    EXPECT_TRUE(FilePermissions::followUmask(path));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    ::umask(old);
}
