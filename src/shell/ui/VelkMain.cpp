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
#include <QTimer>

int runVelk(QApplication &app, bool quitWhenListed)
{
    QApplication::setApplicationName(QStringLiteral("Velk"));
    QApplication::setOrganizationName(QStringLiteral("Velk"));
    QApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velk"));
    loadQtTranslations(&app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velk - gestione della terapia anticoagulante orale"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption home(QStringLiteral("home"), QStringLiteral("cartella dei dati"), QStringLiteral("cartella"));
    QCommandLineOption today(QStringLiteral("today"), QStringLiteral("data di oggi (AAAA-MM-GG)"), QStringLiteral("data"));
    parser.addOption(home);
    parser.addOption(today);
    parser.addPositionalArgument(QStringLiteral("codice"), QStringLiteral("codice Millewin del paziente da aprire"));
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
