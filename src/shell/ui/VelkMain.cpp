#include "VelkMain.h"

#include "MainWindow.h"
#include "Paths.h"
#include "QtAccessDialogs.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "Session.h"
#include "Settings.h"
#include "SoundCuePlayer.h"
#include "StartUp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

namespace {

const QCommandLineOption kHome(QStringLiteral("home"), QStringLiteral("cartella dei dati"), QStringLiteral("cartella"));
const QCommandLineOption kToday(QStringLiteral("today"), QStringLiteral("data di oggi (AAAA-MM-GG)"),
                                QStringLiteral("data"));

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velk"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
}

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Velk - gestione della terapia anticoagulante orale"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kHome);
    parser.addOption(kToday);
    parser.addPositionalArgument(QStringLiteral("codice"), QStringLiteral("codice Millewin del paziente da aprire"));
}

} // namespace

std::optional<int> answerWithoutWindows(int argc, char **argv)
{
    // A program without windows reads the command line: the one with windows would need a
    // display before it could say its version.
    QCoreApplication core(argc, argv);
    setNames();
    loadQtTranslations(&core);
    QCommandLineParser parser;
    describe(parser);
    QTextStream out(stdout);
    if (!parser.parse(core.arguments())) {
        QTextStream(stderr) << "velk: " << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    return std::nullopt;
}

int runVelk(QApplication &app, bool quitWhenListed)
{
    setNames();
    QApplication::setDesktopFileName(QStringLiteral("velk"));
    loadQtTranslations(&app);

    QCommandLineParser parser;
    describe(parser);
    const QCommandLineOption &home = kHome;
    const QCommandLineOption &today = kToday;
    parser.process(app);

    const QString folder = Paths::dataFolder(parser.value(home));
    const bool chosen = parser.isSet(home) || qEnvironmentVariableIsSet("VELK_HOME");
    auto settings = std::make_unique<Settings>(Paths::settingsFile(folder, chosen));
    std::unique_ptr<Clock> clock;
    const QDate fixed = QDate::fromString(parser.value(today), Qt::ISODate);
    if (fixed.isValid())
        clock = std::make_unique<FixedClock>(fixed);
    else
        clock = std::make_unique<Clock>();

    Session session(folder, std::move(settings), std::move(clock));
    QtPrompter prompter;
    SoundCuePlayer cues(Paths::resourceFolder() + QStringLiteral("/sounds"));
    StartUp startUp(session, prompter);
    QtAccessDialogs accessDialogs(prompter);
    startUp.setAccessDialogs(&accessDialogs);
    startUp.setCues(&cues);
    const QStringList args = parser.positionalArguments();
    if (startUp.run(args.join(QLatin1Char(' '))) == StartUp::Outcome::End)
        return 1;
    cues.setEnabled(session.config.sounds);

    MainWindow window(session, prompter, cues);
    prompter.setParent(&window);
    window.applyStartUp();
    window.show();
    window.raise();
    window.activateWindow();
    window.activate();
    if (quitWhenListed)
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
