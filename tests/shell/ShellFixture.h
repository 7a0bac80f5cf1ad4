#pragma once

#include "Paths.h"
#include "ScriptedPrompter.h"
#include "Session.h"
#include "Settings.h"
#include "StartUp.h"
#include "TempFolder.h"

#include <QLocale>
#include <memory>

/// A data folder of its own, a fixed day and a scripted prompter.
struct ShellFixture {
    TempFolder folder;
    ScriptedPrompter prompter;

    std::unique_ptr<Session> makeSession() const
    {
        auto settings = std::make_unique<Settings>(folder.file(QStringLiteral("Velk.ini")));
        return std::make_unique<Session>(folder.path(), std::move(settings),
                                         std::make_unique<FixedClock>(QDate(2026, 3, 2)));
    }

    /// Starts a session; nothing when start-up ended the program.
    std::unique_ptr<Session> start(const QString &commandLine = {})
    {
        auto session = makeSession();
        StartUp startUp(*session, prompter);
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
