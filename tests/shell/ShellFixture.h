#pragma once

#include "AccessDialogs.h"
#include "Paths.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "Settings.h"
#include "StartUp.h"
#include "TempFolder.h"

#include <QLocale>
#include <memory>

/// The access windows of a test: a new data folder names `doctor` without asking;
/// the user list and the password window are questions of the scripted prompter.
struct FixtureAccessDialogs : PrompterAccessDialogs {
    FixtureAccessDialogs(Prompter &prompter, const QString &doctor) : PrompterAccessDialogs(prompter), doctor(doctor) {}
    std::optional<QStringList> askUserNames() override
    {
        if (doctor.isEmpty())
            return PrompterAccessDialogs::askUserNames();
        return QStringList{doctor, QString(), QString()};
    }
    QString doctor;
};

/// A data folder of its own, a fixed day and a scripted prompter. Starts are
/// unattended: the first start names the doctor `doctor`, and the access password is
/// skipped unless a test sets "start/nopass" itself.
struct ShellFixture {
    TempFolder folder;
    ScriptedPrompter prompter;
    QString doctor = QStringLiteral("Dott. Prova");

    std::unique_ptr<Session> makeSession() const
    {
        auto settings = std::make_unique<Settings>(folder.file(QStringLiteral("Velk.ini")));
        if (!settings->contains(QStringLiteral("start"), QStringLiteral("nopass")))
            settings->setValue(QStringLiteral("start"), QStringLiteral("nopass"), QStringLiteral("-1"));
        return std::make_unique<Session>(folder.path(), std::move(settings),
                                         std::make_unique<FixedClock>(QDate(2026, 3, 2)));
    }

    /// Starts a session; nothing when start-up ended the program.
    std::unique_ptr<Session> start(const QString &commandLine = {})
    {
        auto session = makeSession();
        StartUp startUp(*session, prompter);
        FixtureAccessDialogs dialogs(prompter, doctor);
        startUp.setAccessDialogs(&dialogs);
        if (startUp.run(commandLine) != StartUp::Outcome::Ready)
            return nullptr;
        return session;
    }

    Settings settings() const { return Settings(folder.file(QStringLiteral("Velk.ini"))); }
};

/// Sets the program's locale for one test.
struct LocaleScope {
    explicit LocaleScope(const QLocale &l) : previous(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(previous); }
    QLocale previous;
};
