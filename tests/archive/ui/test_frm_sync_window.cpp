#include "ArchiveFixture.h"
#include "DiagnosticLog.h"
#include "FrmSyncWindow.h"
#include "ScriptedPrompter.h"
#include "Settings.h"
#include "TaskWait.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct SyncWindow {
    TempFolder folder;
    QString local = folder.file(QStringLiteral("arc2003.db"));
    QString partner = folder.file(QStringLiteral("ambulatorio.db"));
    ScriptedPrompter prompter;
    Settings settings{folder.file(QStringLiteral("Velk.ini"))};
    std::unique_ptr<FrmSyncWindow> window;

    SyncWindow()
    {
        auto l = ArchiveDb::create(local);
        auto p = ArchiveDb::create(partner);
        addPatient(*l, {QStringLiteral("LOCALE"), QStringLiteral("Bianchi"), QStringLiteral("Ada")});
        addPatient(*p, {QStringLiteral("REMOTO"), QStringLiteral("Neri"), QStringLiteral("Ugo")});
        addReading(*p, QStringLiteral("REMOTO"), QDate(2026, 2, 2), 2.4, 30);
        window = std::make_unique<FrmSyncWindow>(local, prompter);
        window->setSettings(&settings);
        window->show();
        // The window's keys work while it is the active window.
        QApplication::setActiveWindow(window.get());
    }
    template <typename T> T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *run() const { return child<QPushButton>("Command1_1"); }
    QAction *runMenu() const { return child<QAction>("mnu_avvio"); }
};

int patients(const QString &path)
{
    auto a = ArchiveDb::open(path);
    return a ? a->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt() : -1;
}

} // namespace

TEST(FrmSyncWindow, OpensWithTheLocalArchiveAndNothingToRun)
{
    SyncWindow w;
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Velk 8.5 Sincronizzazione"));
    EXPECT_EQ(w.child<QLabel>("SkinLabel3")->text(), QStringLiteral("db in uso: ") + w.local);
    EXPECT_TRUE(w.child<QLabel>("SkinLabel1")->text().isEmpty());
    EXPECT_TRUE(w.child<QLabel>("SkinLabel2")->text().isEmpty());
    EXPECT_FALSE(w.child<QLabel>("Picture2")->isVisible());
    EXPECT_FALSE(w.run()->isEnabled());
    EXPECT_FALSE(w.runMenu()->isEnabled());
    const struct {
        const char *name, *caption, *tip;
    } buttons[] = {{"Command1_0", "seleziona file", "cerca il database con il quale sincronizzarsi"},
                   {"Command1_1", "aggiorna", "procedi alla sincronizzazione"},
                   {"Command1_2", "E S C I", "Chiudi questo form e torna al modulo principale"}};
    for (const auto &b : buttons) {
        EXPECT_EQ(w.child<QPushButton>(b.name)->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(w.child<QPushButton>(b.name)->toolTip(), QString::fromUtf8(b.tip));
    }
    const struct {
        const char *name;
        QKeySequence key;
    } menus[] = {{"mnu_remoto", QKeySequence(Qt::Key_F2)},
                 {"mnu_avvio", QKeySequence(Qt::Key_F5)},
                 {"mnu_exit", QKeySequence(Qt::Key_F12)},
                 {"mnu_uso", QKeySequence(Qt::Key_F1)}};
    for (const auto &m : menus)
        EXPECT_EQ(w.child<QAction>(m.name)->shortcut(), m.key) << m.name;
}

TEST(FrmSyncWindow, TheLocalArchiveOrNoChoiceRunsNothing)
{
    SyncWindow w;
    w.prompter.reply(QVariant()).reply(QString(w.folder.path() + QStringLiteral("/./arc2003.db")));
    QTest::keyClick(w.window.get(), Qt::Key_F2);
    QTest::keyClick(w.window.get(), Qt::Key_F2);
    EXPECT_EQ(w.prompter.texts().filter(QStringLiteral("<file>"), Qt::CaseSensitive).size(), 2);
    const QStringList shown = w.prompter.texts().filter(QRegularExpression(QStringLiteral("^[^<]")));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("annullato"), QStringLiteral("il database non può aggiornare sè stesso...")}));
    EXPECT_FALSE(w.run()->isEnabled());
    EXPECT_TRUE(w.child<QLabel>("SkinLabel1")->text().isEmpty());
    EXPECT_EQ(patients(w.local), 1);
}

TEST(FrmSyncWindow, F2ThenF5MergesAndShowsTheSuccess)
{
    SyncWindow w;
    w.prompter.reply(w.partner);
    QTest::keyClick(w.window.get(), Qt::Key_F2);
    EXPECT_EQ(w.child<QLabel>("SkinLabel1")->text(), QStringLiteral("db remoto: ") + w.partner);
    EXPECT_TRUE(w.run()->isEnabled());
    EXPECT_TRUE(w.runMenu()->isEnabled());
    EXPECT_TRUE(w.run()->hasFocus());

    QTest::keyClick(w.window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitIdle(*w.window));
    EXPECT_TRUE(w.child<QLabel>("Picture2")->isVisible());
    EXPECT_EQ(w.child<QLabel>("SkinLabel2")->text(), QStringLiteral("Procedura completata con successo"));
    EXPECT_EQ(w.child<QLabel>("SkinLabel1")->toolTip(), QStringLiteral("Questo database è stato sincronizzato"));
    EXPECT_TRUE(w.child<QLabel>("SkinLabel2")->toolTip().contains(QStringLiteral("1 pazienti aggiunti")));
    EXPECT_TRUE(w.child<QPushButton>("Command1_2")->hasFocus());
    EXPECT_TRUE(w.window->localChanged());
    EXPECT_EQ(patients(w.local), 2);
    EXPECT_EQ(patients(w.partner), 2);

    // The outcome is listed in the window, for the doctor to read or copy.
    EXPECT_TRUE(w.window->outcomeText().startsWith(QStringLiteral("nell'archivio locale: 1 pazienti aggiunti")))
        << qPrintable(w.window->outcomeText());
    w.child<QPushButton>("copia_elenco")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), w.window->outcomeText());

    // Esc closes the window and keeps its place under "frm_sync".
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_TRUE(w.settings.contains(QStringLiteral("frm_sync"), QStringLiteral("Width")));
}

TEST(FrmSyncWindow, PatientRowsReplacedWithOtherValuesAreListedAndLogged)
{
    SyncWindow w;
    DiagnosticLog log(w.folder.file(QStringLiteral("velklog.txt")), nullptr);
    w.window->setLog(&log);
    {
        auto l = ArchiveDb::open(w.local);
        auto p = ArchiveDb::open(w.partner);
        addPatient(*p, {QStringLiteral("LOCALE"), QStringLiteral("Bianchi"), QStringLiteral("Ada")});
        ASSERT_TRUE(l->database().exec(QStringLiteral("UPDATE clienti SET last_check = '2026-01-10'")));
        ASSERT_TRUE(p->database().exec(
            QStringLiteral("UPDATE clienti SET last_check = '2026-02-01', max = 3.5 WHERE id = 'LOCALE'")));
    }
    w.prompter.reply(w.partner);
    QTest::keyClick(w.window.get(), Qt::Key_F2);
    QTest::keyClick(w.window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitIdle(*w.window));
    const QString line =
        QStringLiteral("Bianchi Ada: range massimo 3 → 3,5 (vale la scheda del database sincronizzato)");
    EXPECT_TRUE(w.window->outcomeText().endsWith(
        QStringLiteral("Schede dei pazienti sostituite con valori diversi (vale la scheda con l'ultimo controllo "
                       "più recente):\n") +
        line))
        << qPrintable(w.window->outcomeText());
    EXPECT_TRUE(w.folder.read(QStringLiteral("velklog.txt"))
                    .contains(QStringLiteral(">[frm_sync:aggiorna] scheda sostituita: ") + line));
}
