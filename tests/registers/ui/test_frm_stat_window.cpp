#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "Clock.h"
#include "FilePermissions.h"
#include "FrmStatWindow.h"
#include "ScriptedPrompter.h"
#include "TaskWait.h"
#include "TempFolder.h"
#include "TtrHistogram.h"

#include "Database.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct FrmStatFixture : ::testing::Test {
    TempFolder folder;
    // A file: the statistics are read on a connection of their own.
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ScriptedPrompter prompter;
    FixedClock clock{QDate(2026, 3, 2)};
    std::unique_ptr<FrmStatWindow> window;
    QStringList opened;

    void SetUp() override
    {
        ASSERT_TRUE(archive);
        for (int i = 0; i < 3; ++i) {
            TestPatient p;
            p.id = QStringLiteral("P%1").arg(i);
            p.cognome = QStringLiteral("ROSSI");
            p.nome = QString(QChar(u'A' + i));
            ASSERT_TRUE(addPatient(*archive, p));
            // Two readings in range for the first two, one for the third.
            for (int k = 0; k < (i < 2 ? 2 : 1); ++k)
                ASSERT_TRUE(addReading(*archive, p.id, QDate(2026, 1, 5).addDays(28 * k), 2.5, 30, 30));
        }
        window =
            std::make_unique<FrmStatWindow>(archive->database(), prompter, clock,
                                            QStringLiteral("Dott. Demo"), QLatin1Char(','), folder.path());
        window->setFileOpener([this](const QString &path) { opened << path; });
        window->show();
    }
    template <typename T> T *child(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    void run()
    {
        child<QPushButton>("Command4")->click();
        ASSERT_TRUE(waitIdle(*window));
    }
};

} // namespace

TEST_F(FrmStatFixture, BuildsTheGridAndThePracticeFigures)
{
    EXPECT_EQ(child<QDateEdit>("dT1")->date(), QDate(2026, 1, 1));
    EXPECT_EQ(child<QDateEdit>("dT2")->date(), QDate(2026, 3, 2));
    run();
    QAbstractItemModel *model = child<QTableView>("g1")->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 18);
    EXPECT_EQ(model->headerData(17, Qt::Horizontal).toString(), QStringLiteral("TTR"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("RA"));
    EXPECT_EQ(model->index(0, 17).data().toString(), QStringLiteral("100,0"));
    EXPECT_EQ(model->index(2, 17).data().toString(), QString());
    const QString summary = child<QLabel>("riepilogo")->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("pazienti attivi: 3\nrilievi nel periodo: 5\n")))
        << qPrintable(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("pazienti con TTR ≥ 70 %: 100,0 %")));
    EXPECT_EQ(child<TtrHistogram>("istogramma_ttr")->counts(), QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));

    // A period that ends before it starts is refused.
    child<QDateEdit>("dT1")->setDate(QDate(2026, 4, 1));
    child<QPushButton>("Command4")->click();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("la data di inizio periodo è successiva a quella di fine periodo"));
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(FrmStatFixture, CopyAndTheThreeWaysOfExporting)
{
    // The usual umask, which would give a new file 0644.
    struct Umask {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask022;
    TempFolder elsewhere;
    run();
    child<QCheckBox>("Check2")->setChecked(true);
    child<QPushButton>("Command2")->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("contenuto della griglia copiato negli appunti"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("N\tID\t")));
    EXPECT_TRUE(copied.endsWith(QStringLiteral("(Rosendaal)")));

    // "apri Excel": a workbook of its own in the data folder, handed to the desktop.
    child<QPushButton>("Command1")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(
        opened.first().startsWith(folder.path() + QStringLiteral("/esportazioni/rapporto_tao_20260302_")));
    EXPECT_TRUE(QFile::exists(opened.first()));
    // In the data folder, the user's alone.
    EXPECT_EQ(FilePermissions::modeOf(opened.first()), 0600u);
    EXPECT_EQ(FilePermissions::modeOf(folder.path() + QStringLiteral("/esportazioni")), 0700u);

    // "salva come file Excel" (Ctrl+S): the chosen name, then the message.
    const QString chosen = folder.path() + QStringLiteral("/statistiche");
    prompter.reply(chosen);
    child<QAction>("salva_excel")->trigger();
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("I dati sono stati esportati in ") + chosen + QStringLiteral(".xlsx"));
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".xlsx")));
    EXPECT_EQ(FilePermissions::modeOf(chosen + QStringLiteral(".xlsx")), 0600u);
    // Saved elsewhere through the dialog: as the umask says.
    const QString outside = elsewhere.path() + QStringLiteral("/statistiche.xlsx");
    prompter.reply(outside);
    child<QAction>("salva_excel")->trigger();
    EXPECT_EQ(FilePermissions::modeOf(outside), 0644u);

    // A cancelled dialog writes nothing.
    const int files = int(QDir(folder.path()).entryList(QDir::Files).size());
    prompter.reply(QVariant());
    child<QPushButton>("Command1")->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("operazione annullata"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), files);

    // A file that cannot be written: the same.
    prompter.reply(QString(folder.path() + QStringLiteral("/manca/rapporto.xlsx")));
    child<QPushButton>("Command1")->click();
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("operazione annullata")));
}

TEST_F(FrmStatFixture, TheWindowAnswersWhileTheStatisticsWaitAndAStopShowsNothing)
{
    // Another workstation holds the archive for writing: the reading waits for it.
    auto other = Database::openSqlite(folder.file(QStringLiteral("arc2003.db")), true);
    ASSERT_TRUE(other && other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // A tick every 10 ms on the window's thread: the longest gap between two is the longest
    // the window could not repaint or answer.
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    child<QPushButton>("Command4")->click();
    QTest::qWait(1500);
    // Still waiting for the archive, and the window went on answering all along: a window
    // doing the work itself would not have ticked for the whole wait.
    EXPECT_TRUE(window->busy());
    EXPECT_LT(worst, 750);
    EXPECT_FALSE(child<QPushButton>("Command4")->isEnabled());
    auto *stop = child<QPushButton>("interrompi");
    ASSERT_TRUE(stop->isVisible());
    EXPECT_TRUE(child<QLabel>("avanzamento_testo")->text().startsWith(QStringLiteral("lettura dei rilievi")));

    stop->click();
    ASSERT_TRUE(other->exec(QStringLiteral("ROLLBACK")));
    ASSERT_TRUE(waitIdle(*window));
    EXPECT_EQ(child<QTableView>("g1")->model()->rowCount(), 0);
    EXPECT_EQ(child<QLabel>("avanzamento_testo")->text(),
              QStringLiteral("interrotto: nulla è stato cambiato"));
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(child<QPushButton>("Command4")->isEnabled());

    // With the archive free the statistics come.
    run();
    EXPECT_EQ(child<QTableView>("g1")->model()->rowCount(), 3);
}
