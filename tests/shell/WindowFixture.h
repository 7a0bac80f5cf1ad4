#pragma once

#include "ArchiveDb.h"
#include "CalcDialogs.h"
#include "CalculationRunner.h"
#include "CalculationWorkflow.h"
#include "CuePlayer.h"
#include "MainWindow.h"
#include "Paths.h"
#include "ShellFixture.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

/// Records the cues the window plays.
struct CountingCues : CuePlayer {
    QList<int> played;
    bool enabled = true;
    void play(int cue) override
    {
        if (enabled)
            played << cue;
    }
    void setEnabled(bool on) override { enabled = on; }
};

/// The real main window, offscreen, on a data folder of its own.
struct WindowFixture : ShellFixture {
    std::unique_ptr<Session> session;
    CountingCues cues;
    std::unique_ptr<MainWindow> window;
    /// The calculation's windows answer as a doctor accepting every proposal.
    AcceptingDialogs dialogs;

    /// Puts patients into the archive before the window starts (a first start makes the
    /// data folder).
    void fill(const std::function<void(ArchiveDb &)> &put)
    {
        {
            ASSERT_TRUE(start());
        }
        auto archive = ArchiveDb::open(Paths::archiveFile(folder.path()));
        ASSERT_TRUE(archive);
        put(*archive);
    }

    bool open(const QString &commandLine = {})
    {
        session = start(commandLine);
        if (!session)
            return false;
        window = std::make_unique<MainWindow>(*session, prompter, cues);
        window->calculation().runner().useDialogs(dialogs.all());
        window->applyStartUp();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        window->activate();
        return true;
    }

    template <typename T = QWidget> T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    /// Empties a box of the window and types `text` into it, as the doctor would.
    void type(const char *box, const QString &text) const
    {
        auto *w = child<QLineEdit>(QString::fromLatin1(box));
        w->setFocus();
        w->clear();
        QTest::keyClicks(w, text);
    }

    int logLines(const QString &text) const { return folder.read(QStringLiteral("velklog.txt")).count(text); }
};
