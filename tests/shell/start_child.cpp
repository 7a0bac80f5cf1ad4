// One start of Velk without windows on the data folder given, as the desktop program
// makes it up to the main window: what the tests that kill a start run in a process of
// its own. Messages go to standard error; the exit status is 0 when the start went
// through, 1 when it ended the program.
#include "AccessDialogs.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "Settings.h"
#include "StartUp.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// A new data folder names its doctor without asking, as the tests' own starts do.
struct NamingDialogs : PrompterAccessDialogs {
    using PrompterAccessDialogs::PrompterAccessDialogs;
    std::optional<QStringList> askUserNames() override
    {
        return QStringList{QStringLiteral("Dott. Prova"), QString(), QString()};
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    {
        auto settings = std::make_unique<Settings>(folder + QStringLiteral("/Velk.ini"));
        // Unattended: no access password.
        settings->setValue(QStringLiteral("start"), QStringLiteral("nopass"), QStringLiteral("-1"));
        Session session(folder, std::move(settings), std::make_unique<FixedClock>(QDate(2026, 3, 2)));
        ScriptedPrompter prompter;
        prompter.setDefaultAnswer(PromptAnswer::No);
        StartUp startUp(session, prompter);
        NamingDialogs dialogs(prompter);
        startUp.setAccessDialogs(&dialogs);
        if (startUp.run() == StartUp::Outcome::Ready)
            status = 0;
        for (const QString &text : prompter.texts())
            std::fprintf(stderr, "messaggio: %s\n", qPrintable(text));
    }
    return status;
}
