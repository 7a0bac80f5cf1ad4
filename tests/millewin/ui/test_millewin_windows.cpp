#include "ExamCodes.h"
#include "FrmMwAccessWindow.h"
#include "MillewinFixture.h"
#include "MillewinLogin.h"
#include "MillewinState.h"
#include "MillewinTextWindow.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "ServiceDb.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTimer>
#include <QTreeWidget>

namespace {

/// Saves a picture of `window` when the run asks for them ($VELK_SCREENSHOT_DIR).
void screenshot(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct LoginWindowTest : ::testing::Test {
    MillewinScratch mw;
    MillewinState state;
    ScriptedPrompter prompter;

    void SetUp() override
    {
        VELK_REQUIRE_MILLEWIN();
        ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
        QString error;
        ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
    }
    void addUser(const QString &name, const QString &password, const QString &lastAccess)
    {
        mw.exec(QStringLiteral("INSERT INTO users (nomepass, parola, time_accesso) VALUES (?, ?, ?)"),
                {name, password, lastAccess});
    }
};

} // namespace

TEST_F(LoginWindowTest, TheDoctorPicksHisNameAndTypesHisPasswordInLowerCase)
{
    addUser(QStringLiteral("AMMINISTRATORE"), QStringLiteral("A"), QStringLiteral("2026-03-01 09:00:00"));
    addUser(QStringLiteral("ROSSI MARIO"), QStringLiteral("ROSSI1"), QStringLiteral("2026-02-01 09:00:00"));
    addUser(QStringLiteral("BIANCHI ANNA"), QStringLiteral("BIANCHI'2"),
            QStringLiteral("2026-02-20 09:00:00"));
    MillewinLogin login(state);
    FrmMwAccessWindow window(login, prompter, QStringLiteral("MillePS"));
    ASSERT_TRUE(window.load());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Account MW DSN= [ MillePS ]"));
    auto *users = window.findChild<QComboBox *>(QStringLiteral("Combo1"));
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(0), QStringLiteral("BIANCHI ANNA"));
    EXPECT_EQ(users->itemText(1), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(users->currentIndex(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 25);
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("bianchi'2"));
    screenshot(window, QStringLiteral("frm_mw_access"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(state.mw_login_ok);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(LoginWindowTest, WrongPasswordsAreToldAndTheFourthClosesTheWindow)
{
    addUser(QStringLiteral("ROSSI MARIO"), QStringLiteral("ROSSI1"), QStringLiteral("2026-02-01 09:00:00"));
    MillewinLogin login(state);
    FrmMwAccessWindow window(login, prompter, QString());
    ASSERT_TRUE(window.load());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    for (int attempt = 1; attempt <= 4; ++attempt) {
        password->setFocus();
        password->setText(QStringLiteral("sbagliata"));
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_EQ(prompter.texts().value(attempt - 1), QStringLiteral("Utente non riconosciuto..."));
        EXPECT_EQ(window.isVisible(), attempt <= 3) << "attempt " << attempt;
        if (attempt <= 3) {
            EXPECT_EQ(password->selectedText(), QStringLiteral("sbagliata"));
        }
    }
    EXPECT_FALSE(state.mw_login_ok);
    EXPECT_EQ(state.wrongAttempts, 4);
}

TEST_F(LoginWindowTest, NobodyToLogInShowsTheMessageAndNoWindow)
{
    addUser(QStringLiteral("AMMINISTRATORE"), QStringLiteral("A"), QStringLiteral("2026-03-01 09:00:00"));
    MillewinLogin login(state);
    EXPECT_FALSE(FrmMwAccessWindow::login(login, prompter, QStringLiteral("MillePS")));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("non risulta alcun utente autorizzato all'accesso")});
}

TEST_F(LoginWindowTest, ALookUpIsShownInAWindowToCopyAndSave)
{
    mw.exec(
        QStringLiteral("INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code) VALUES "
                       "('2631', 'INR', 'catalogo_veneto', '90.75.4'), (' 961', 'TEMPO DI PROTROMBINA (PT)', "
                       "'catalogo_veneto', '90.75.4')"));
    TempFolder folder;
    const QString saved = folder.file(QStringLiteral("codici.txt"));
    prompter.reply(QStringLiteral("90.75")).reply(saved);
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<MillewinTextWindow *>(QApplication::activeModalWidget());
        if (!window)
            return;
        auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        EXPECT_EQ(text->toPlainText().count(QLatin1Char('\n')), 2);
        screenshot(*window, QStringLiteral("ricerca_codici"));
        window->copy();
        window->save();
        window->accept();
    });
    MillewinTextWindow::cerca_codici(ExamCodes::LookupBy::NtCode, *state.connection, prompter);
    EXPECT_EQ(prompter.pending(), 0);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("1 => MwCode: "))) << copied.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("codici.txt")), copied);
}

TEST(MillewinAtStartUp, AMissingDataSourceGreysTheImportAndTheStartGoesOn)
{
    VELK_REQUIRE_MILLEWIN();
    WindowFixture f;
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.session->millewin.mw_attivo);
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:frm_load]collegamento a mille.db non riuscito")), 1);
    EXPECT_FALSE(f.window->findChild<QAction *>(QStringLiteral("importa_mw"))->isEnabled());
    EXPECT_TRUE(f.prompter.messages().isEmpty());
}

TEST(MillewinAtStartUp, AServerThatDoesNotAnswerDoesNotHoldTheStart)
{
    VELK_REQUIRE_MILLEWIN();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WindowFixture f;
    f.settings().setValue(
        QStringLiteral("Config"), QStringLiteral("mw_connect"),
        QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=mille;")
            .arg(silent.serverPort()));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(f.open());
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:frm_load]collegamento a mille.db non riuscito")), 1);
    EXPECT_FALSE(f.window->findChild<QAction *>(QStringLiteral("importa_mw"))->isEnabled());
}

TEST(MillewinAtStartUp, ThePostgresModeOpensTheDemoAndTheImportAsksForTheMillewinLogin)
{
    VELK_REQUIRE_MILLEWIN();
    WindowFixture f;
    ASSERT_TRUE(f.open());
    // The mode is chosen from the menu, and used from the next start.
    f.window->findChild<QAction *>(QStringLiteral("mw_mode_postgres"))->trigger();
    EXPECT_EQ(f.prompter.texts().value(0),
              QStringLiteral("Programma settato per connettersi a db Mw con PostGreSQL\r\n"
                             "Riavviare Velk per rendere effettiva la modifica"));
    EXPECT_FALSE(f.session->millewin.mw_attivo);
    f.window.reset();
    f.session.reset();

    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.session->millewin.mw_attivo);
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:frm_load]collegamento a mille.db riuscito")), 1);
    QAction *import = f.window->findChild<QAction *>(QStringLiteral("importa_mw"));
    EXPECT_TRUE(import->isEnabled());
    QString caption, importCaption;
    ModalDriver driver;
    driver.on(QStringLiteral("frm_mw_access"), [&](QWidget *window) {
        caption = window->windowTitle();
        auto *password = window->findChild<QLineEdit *>(QStringLiteral("Text1"));
        password->setText(QStringLiteral("bianchi1"));
        QTest::keyClick(password, Qt::Key_Return);
        return true;
    });
    driver.on(QStringLiteral("millewindb"), [&](QWidget *window) {
        importCaption = window->windowTitle();
        QTest::keyClick(window, Qt::Key_Escape); // cancelled: the patient window stays empty
        return true;
    });
    driver.on(QStringLiteral("arcnew"), [&](QWidget *window) {
        if (!importCaption.isEmpty())
            qobject_cast<QDialog *>(window)->reject();
        return !importCaption.isEmpty();
    });
    import->trigger();
    EXPECT_EQ(caption, QStringLiteral("Account MW DSN= [ MillePS ]"));
    EXPECT_TRUE(importCaption.endsWith(QStringLiteral(" Importazione Paziente - ODBC :MillePS")))
        << importCaption.toStdString();
    EXPECT_TRUE(f.session->millewin.mw_login_ok);
}

TEST(MillewinAtStartUp, ThePasswordWindowHidesTheMillewinSetUpCommands)
{
    VELK_REQUIRE_MILLEWIN();
    WindowFixture f;
    ASSERT_TRUE(f.open());
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // F8: Millewin's native data source; F11: a new database account (its password typed
    // in a box of its own that hides it, answered here by the scripted prompter).
    f.prompter.answer(PromptAnswer::Yes);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("setpwd"))
            return;
        seen = true;
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("Text1"));
        QTest::keyClick(box, Qt::Key_F8, all);
        QTest::keyClick(box, Qt::Key_F8, Qt::ControlModifier | Qt::AltModifier); // Shift missing: nothing
        qobject_cast<QDialog *>(window)->reject();
    });
    f.window->findChild<QAction *>(QStringLiteral("password"))->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(f.session->service()->record(57).switchOn);
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("Comunicazione ODBC impostata sul DSN 'Mille'. Modalità "
                             "operativa al prossimo avvio del programma."));
}

TEST(MillewinAtStartUp, TheOdbcWindowListsTheDataSourcesAndDrivers)
{
    VELK_REQUIRE_MILLEWIN();
    WindowFixture f;
    ASSERT_TRUE(f.open());
    QStringList sources, drivers;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            return;
        for (auto [name, list] : {std::pair{"List1", &sources}, std::pair{"List2", &drivers}}) {
            auto *tree = window->findChild<QTreeWidget *>(QLatin1String(name));
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
                *list << tree->topLevelItem(i)->text(0);
        }
        screenshot(*window, QStringLiteral("drivers_odbc"));
        window->close();
    });
    f.window->findChild<QAction *>(QStringLiteral("drivers_odbc"))->trigger();
    EXPECT_TRUE(sources.contains(millewinDsn())) << sources.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(drivers.contains(QStringLiteral("PostgreSQL Unicode")))
        << drivers.join(QLatin1Char(',')).toStdString();
}
