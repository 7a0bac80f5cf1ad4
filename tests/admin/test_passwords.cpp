#include "ArchiveDb.h"
#include "Database.h"
#include "DoctorTag.h"
#include "PasswordCheck.h"
#include "PasswordStore.h"
#include "ScriptedPrompter.h"
#include "Settings.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kPw = QStringLiteral("pw");

} // namespace

TEST(PasswordStore, KeepsOnlyAnArgon2idHashThatSurvivesTheFile)
{
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("Velk.ini"));
    {
        Settings settings(ini);
        PasswordStore store(settings);
        ASSERT_TRUE(store.set(2, QStringLiteral("  Segreto-2 ")));
    }
    const QString file = folder.read(QStringLiteral("Velk.ini"));
    EXPECT_FALSE(file.contains(QStringLiteral("Segreto")));
    Settings settings(ini);
    const QString stored = settings.value(kPw, QStringLiteral("p2"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    PasswordStore store(settings);
    EXPECT_TRUE(store.verify(2, QStringLiteral("Segreto-2")));
    EXPECT_TRUE(store.verify(2, QStringLiteral(" Segreto-2"))); // blanks around are not part of it
    EXPECT_FALSE(store.verify(2, QStringLiteral("segreto-2"))); // case counts
    EXPECT_FALSE(store.verify(2, QString()));
    EXPECT_FALSE(store.hasPassword(3));
    EXPECT_FALSE(store.verify(3, QStringLiteral("Segreto-2")));
}

TEST(PasswordStore, UserNumbersShareTheFirstKey)
{
    const struct {
        int user;
        const char *key;
    } cases[] = {{0, "p1"}, {1, "p1"}, {2, "p2"}, {3, "p3"}};
    for (const auto &c : cases)
        EXPECT_EQ(PasswordStore::keyFor(c.user), QString::fromLatin1(c.key)) << c.user;
}

TEST(PasswordStore, AClearValueOfAnOlderFileIsReplacedByItsHashOnce)
{
    // At start-up every clear value is hashed at once ...
    {
        TempFolder folder;
        Settings settings(folder.file(QStringLiteral("Velk.ini")));
        settings.setValue(kPw, QStringLiteral("p1"), QStringLiteral("vecchia1"));
        settings.setValue(kPw, QStringLiteral("p3"), QStringLiteral("terza333"));
        PasswordStore store(settings);
        EXPECT_EQ(store.upgradeClearValues(), 2);
        EXPECT_FALSE(folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("vecchia1")));
        EXPECT_TRUE(PasswordStore::isHash(settings.value(kPw, QStringLiteral("p3"))));
        EXPECT_TRUE(store.verify(1, QStringLiteral("vecchia1")));
        EXPECT_TRUE(store.verify(3, QStringLiteral("terza333")));
        EXPECT_EQ(store.upgradeClearValues(), 0);
    }
    // ... and a check that meets one compares it this once, right or wrong, then hashes it.
    for (const char *typed : {"vecchia1", "sbagliata"}) {
        TempFolder folder;
        Settings settings(folder.file(QStringLiteral("Velk.ini")));
        settings.setValue(kPw, QStringLiteral("p1"), QStringLiteral("vecchia1"));
        PasswordStore store(settings);
        EXPECT_EQ(store.verify(0, QString::fromLatin1(typed)), QByteArray(typed) == "vecchia1");
        EXPECT_TRUE(PasswordStore::isHash(settings.value(kPw, QStringLiteral("p1"))));
        EXPECT_TRUE(store.verify(0, QStringLiteral("vecchia1")));
    }
}

namespace {

struct CheckFixture {
    TempFolder folder;
    Settings settings{folder.file(QStringLiteral("Velk.ini"))};
    PasswordStore store{settings};
    ScriptedPrompter prompter;
};

} // namespace

TEST(PasswordCheck, ThreeWrongPasswordsEndTheProgram)
{
    CheckFixture f;
    ASSERT_TRUE(f.store.set(0, QStringLiteral("Giusta99")));
    PasswordCheck check(f.store, f.prompter, 0, PasswordCheck::Purpose::StartUp);
    check.opened();
    EXPECT_EQ(check.instruction(), QStringLiteral("digitare la password di accesso"));
    EXPECT_EQ(check.submit(QStringLiteral("   ")), PasswordCheck::Outcome::Stay); // empty: ignored
    EXPECT_EQ(check.submit(QStringLiteral("giusta99")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.submit(QStringLiteral("Giusta 99")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(f.prompter.texts(), (QStringList{QStringLiteral("password non corretta. Restano 2 tentativi"),
                                               QStringLiteral("password non corretta. Resta 1 tentativo")}));
    EXPECT_EQ(check.submit(QStringLiteral("altro")), PasswordCheck::Outcome::EndProgram);
    EXPECT_EQ(f.prompter.texts().size(), 2);
}

TEST(PasswordCheck, ANewPasswordIsTypedTwiceAndConfirmed)
{
    CheckFixture f;
    PasswordCheck check(f.store, f.prompter, 0, PasswordCheck::Purpose::StartUp);
    check.opened();
    EXPECT_TRUE(check.typingNewPassword());
    EXPECT_EQ(check.instruction(), QStringLiteral("inserire la nuova password"));
    EXPECT_EQ(check.submit(QStringLiteral("abcd")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("La password deve consistere in almeno 5 caratteri..."));
    // typed again differently: start over
    EXPECT_EQ(check.submit(QStringLiteral("nuova123")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.submit(QStringLiteral("nuova124")), PasswordCheck::Outcome::Stay);
    EXPECT_TRUE(
        f.prompter.texts().last().startsWith(QStringLiteral("Le due password digitate non coincidono")));
    EXPECT_EQ(check.instruction(), QStringLiteral("inserire la nuova password"));
    // No: nothing stored, typed again; Yes: stored
    f.prompter.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    EXPECT_EQ(check.submit(QStringLiteral("nuova123")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.submit(QStringLiteral(" nuova123")), PasswordCheck::Outcome::Stay);
    EXPECT_FALSE(f.store.hasPassword(0));
    EXPECT_EQ(check.submit(QStringLiteral("nuova123")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.submit(QStringLiteral("nuova123")), PasswordCheck::Outcome::Accepted);
    EXPECT_TRUE(f.store.verify(0, QStringLiteral("nuova123")));
    // the password itself is never shown back
    for (const QString &text : f.prompter.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("nuova12"))) << text.toStdString();
}

TEST(PasswordCheck, ChangingAsksTheCurrentPasswordAndCancelKeepsIt)
{
    CheckFixture f;
    ASSERT_TRUE(f.store.set(2, QStringLiteral("vecchia2")));
    PasswordCheck check(f.store, f.prompter, 2, PasswordCheck::Purpose::Change);
    check.opened();
    EXPECT_EQ(check.instruction(), QStringLiteral("inserire la password corrente e premere INVIO o OK"));
    EXPECT_EQ(check.submit(QStringLiteral("nuova222")), PasswordCheck::Outcome::Stay); // wrong current one
    EXPECT_EQ(check.attemptsLeft(), 2);
    EXPECT_EQ(check.submit(QStringLiteral("vecchia2")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.instruction(), QStringLiteral("inserire la nuova password"));
    f.prompter.answer(PromptAnswer::Cancel);
    EXPECT_EQ(check.submit(QStringLiteral("nuova222")), PasswordCheck::Outcome::Stay);
    EXPECT_EQ(check.submit(QStringLiteral("nuova222")), PasswordCheck::Outcome::Closed);
    EXPECT_TRUE(f.store.verify(2, QStringLiteral("vecchia2")));
    EXPECT_FALSE(f.store.verify(2, QStringLiteral("nuova222")));
}

TEST(DoctorTag, TheUndocumentedCommandForgetsEveryPatientsTagAfterAQuestion)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    for (const char *id : {"A", "B"})
        ASSERT_TRUE(archive->database().exec(
            QStringLiteral("INSERT INTO clienti (id, res_txt_1) VALUES (?, 'ABCD2345')"),
            {QString::fromLatin1(id)}));
    auto tagged = [&archive] {
        return archive->database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE res_txt_1 IS NOT NULL"))
            .toInt();
    };
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    EXPECT_FALSE(DoctorTag::clearAll(*archive, prompter));
    EXPECT_EQ(tagged(), 2);
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("funzione speciale non documentata"));
    EXPECT_TRUE(DoctorTag::clearAll(*archive, prompter));
    EXPECT_EQ(tagged(), 0);
}
