#include "DiagnosticLog.h"
#include "ExamCodes.h"
#include "MillewinAccount.h"
#include "MillewinConnection.h"
#include "MillewinFixture.h"
#include "MillewinHiddenCommands.h"
#include "MillewinModes.h"
#include "ScriptedPrompter.h"
#include "SecretStore.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "TaxCode.h"
#include "TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

struct ServiceFixture {
    TempFolder folder;
    std::unique_ptr<ServiceDb> service = ServiceDb::create(folder.file(QStringLiteral("service.db")));
    FileSecretStore secrets{folder.file(QStringLiteral("millewin-account"))};

    QString tableValue(const char *column) const
    {
        QSqlQuery q(service->db());
        q.exec(QStringLiteral("SELECT %1 FROM millewin ORDER BY numero LIMIT 1").arg(QLatin1String(column)));
        return q.next() ? q.value(0).toString() : QStringLiteral("<nessun record>");
    }
};

} // namespace

TEST(MillewinHiddenCommands, TheNewAccountKeepsItsPasswordOutOfTheServiceDatabase)
{
    ServiceFixture f;
    ASSERT_TRUE(f.service);
    ScriptedPrompter prompter;
    prompter.reply(QStringLiteral("medico")).reply(QStringLiteral("Pw-s3greta")).answer(PromptAnswer::Ok);
    MillewinHiddenCommands::sostituisci_account(prompter, f.service->db(), f.secrets);
    ASSERT_EQ(prompter.messages().size(), 4); // the two boxes, the question, the message
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("inserire userid database Millewin®"));
    EXPECT_EQ(prompter.messages()[1].title, QStringLiteral("Accesso database Millewin"));
    EXPECT_EQ(prompter.messages()[2].text,
              QStringLiteral("Accettare\rnuovo userid: medico\rnuova password: ********\r"
                             "attenzione: l'accesso sarà possibile solo con dati corretti"));
    EXPECT_EQ(prompter.messages()[3].text,
              QStringLiteral("Aggiornamento eseguito. Uscite dal programma e rilanciatelo"));
    EXPECT_EQ(f.tableValue("userid"), QStringLiteral("medico"));
    EXPECT_EQ(f.tableValue("password"), QString());
    // Nobody but its owner may read the file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(f.secrets.path()) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(f.secrets.path()) & QFile::ReadOwner);
    const MillewinAccount account = MillewinAccount::read(f.service->db(), f.secrets);
    EXPECT_EQ(account.userid, QStringLiteral("medico"));
    EXPECT_EQ(account.password, QStringLiteral("Pw-s3greta"));

    // An empty answer or Cancel changes nothing.
    ScriptedPrompter giveUp;
    giveUp.reply(QStringLiteral("altro")).reply(QString());
    MillewinHiddenCommands::sostituisci_account(giveUp, f.service->db(), f.secrets);
    ScriptedPrompter cancel;
    cancel.reply(QStringLiteral("altro")).reply(QStringLiteral("x")).answer(PromptAnswer::Cancel);
    MillewinHiddenCommands::sostituisci_account(cancel, f.service->db(), f.secrets);
    EXPECT_EQ(MillewinAccount::read(f.service->db(), f.secrets).userid, QStringLiteral("medico"));
}

TEST(MillewinHiddenCommands, AnOlderServiceDatabaseStillLendsItsPassword)
{
    ServiceFixture f;
    ASSERT_TRUE(f.service);
    QSqlQuery q(f.service->db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("INSERT INTO millewin (numero, userid, password) VALUES (1, 'dba', 'qix')")));
    TempFolder home;
    Settings settings(home.file(QStringLiteral("Velk.ini")));
    EXPECT_EQ(MillewinModes::stringInForce(settings, MillewinAccount::read(f.service->db(), f.secrets)),
              QStringLiteral(
                  "Provider=MSDASQL;Password=qix;Persist Security Info=True;User ID=dba;Data Source=mille"));
}

TEST(MillewinHiddenCommands, TheDataSourceChoiceIsStoredInRecord57)
{
    ServiceFixture f;
    ASSERT_TRUE(f.service);
    const struct {
        PromptAnswer answer;
        bool native;
        const char *dsn;
    } cases[] = {{PromptAnswer::Yes, true, "Mille"},
                 {PromptAnswer::No, false, "bridgemw"},
                 {PromptAnswer::Yes, true, "Mille"},
                 {PromptAnswer::Cancel, false, "bridgemw"}};
    for (const auto &c : cases) {
        ScriptedPrompter prompter;
        prompter.answer(c.answer);
        MillewinHiddenCommands::scegli_origine_dati(prompter, *f.service);
        EXPECT_EQ(f.service->record(57).switchOn, c.native);
        EXPECT_EQ(prompter.messages().value(0).title, QStringLiteral("funzione speciale non documentata"));
        EXPECT_EQ(prompter.texts().value(1),
                  QStringLiteral("Comunicazione ODBC impostata sul DSN '%1'. Modalità "
                                 "operativa al prossimo avvio del programma.")
                      .arg(QLatin1String(c.dsn)));
    }
}

TEST(MillewinModes, TheExpertStringIsStoredForTheNextStartWithoutItsPassword)
{
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    FileSecretStore secrets(folder.file(QStringLiteral("millewin-account")));
    const QString inForce = QStringLiteral("DSN=MillePS;UID=dba;PWD=Pw-s3greta;");
    const QString cfg = QStringLiteral("Config");

    // Nine characters, No, or Cancel: nothing is stored.
    for (const QVariant &typed : {QVariant(QStringLiteral("DSN=mille")), QVariant()}) {
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Yes).reply(typed);
        MillewinModes::configura_stringa(settings, secrets, prompter, inForce);
        EXPECT_EQ(prompter.messages().size(), 2); // the question and the box, no message
    }
    ScriptedPrompter refused;
    refused.answer(PromptAnswer::No);
    MillewinModes::configura_stringa(settings, secrets, refused, inForce);
    EXPECT_FALSE(settings.contains(cfg, QStringLiteral("mw_connect")));
    EXPECT_FALSE(settings.contains(cfg, QStringLiteral("mw_connect_def")));

    // The box shows the password masked; left masked, it stays.
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes).reply(QStringLiteral("DSN=MillePS2;UID=dba;PWD=********;"));
    MillewinModes::configura_stringa(settings, secrets, prompter, inForce);
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Connessione Database Millewin"));
    EXPECT_EQ(prompter.messages()[1].text, QStringLiteral("Inserire stringa"));
    EXPECT_EQ(prompter.messages()[2].text,
              QStringLiteral("Le modifiche saranno esecutive al riavvio del programma"));
    for (const PromptMessage &m : prompter.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("s3greta")));
    // The settings file holds the strings without their password; the store holds it.
    settings.sync();
    EXPECT_FALSE(folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("s3greta")));
    EXPECT_EQ(settings.value(cfg, QStringLiteral("mw_connect")),
              QStringLiteral("DSN=MillePS2;UID=dba;PWD=;"));
    EXPECT_EQ(settings.value(cfg, QStringLiteral("mw_connect_def")),
              QStringLiteral("DSN=MillePS;UID=dba;PWD=;"));
    EXPECT_EQ(secrets.read(MillewinModes::secretKey(QStringLiteral("mw_connect"))),
              QStringLiteral("Pw-s3greta"));
    EXPECT_EQ(secrets.read(MillewinModes::secretKey(QStringLiteral("mw_connect_def"))),
              QStringLiteral("Pw-s3greta"));
    EXPECT_EQ(MillewinModes::stringInForce(settings, {}, &secrets),
              QStringLiteral("DSN=MillePS2;UID=dba;PWD=Pw-s3greta;"));

    // A new password typed in clear goes to the store as well.
    ScriptedPrompter typedAgain;
    typedAgain.answer(PromptAnswer::Yes).reply(QStringLiteral("DSN=MillePS2;UID=dba;PWD=Nuova-42;"));
    MillewinModes::configura_stringa(settings, secrets, typedAgain,
                                     MillewinModes::stringInForce(settings, {}, &secrets));
    settings.sync();
    EXPECT_FALSE(folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("Nuova-42")));
    EXPECT_EQ(MillewinModes::stringInForce(settings, {}, &secrets),
              QStringLiteral("DSN=MillePS2;UID=dba;PWD=Nuova-42;"));
}

// An older Velk left passwords in clear in Velk.ini and in the service database: they
// move to the user's store once, each move logged, and stay usable.
TEST(MillewinModes, PasswordsLeftInClearMoveToTheStoreOnce)
{
    ServiceFixture f;
    ASSERT_TRUE(f.service);
    QSqlQuery q(f.service->db());
    ASSERT_TRUE(q.exec(
        QStringLiteral("INSERT INTO millewin (numero, userid, password) VALUES (1, 'dba', 'Tab-s3greta')")));
    Settings settings(f.folder.file(QStringLiteral("Velk.ini")));
    const QString cfg = QStringLiteral("Config");
    settings.setValue(cfg, QStringLiteral("mw_connect"),
                      QStringLiteral("DSN=MillePS;UID=dba;PWD=Ini-s3greta;"));
    settings.setValue(cfg, QStringLiteral("mw_connect_def"),
                      QStringLiteral("Provider=MSDASQL;Password=Def-s3greta;User ID=dba;Data Source=mille"));
    DiagnosticLog log(f.folder.file(QStringLiteral("velklog.txt")), nullptr);

    MillewinModes::moveClearPasswords(settings, f.secrets, f.service->db(), log);
    EXPECT_FALSE(f.folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("s3greta")));
    EXPECT_EQ(f.tableValue("password"), QString());
    EXPECT_EQ(MillewinAccount::read(f.service->db(), f.secrets).password, QStringLiteral("Tab-s3greta"));
    EXPECT_EQ(MillewinModes::stringInForce(settings, {}, &f.secrets),
              QStringLiteral("DSN=MillePS;UID=dba;PWD=Ini-s3greta;"));
    EXPECT_EQ(settings.value(cfg, QStringLiteral("mw_connect_def")),
              QStringLiteral("Provider=MSDASQL;Password=;User ID=dba;Data Source=mille"));
    const QString text = f.folder.read(QStringLiteral("velklog.txt"));
    EXPECT_EQ(text.count(QStringLiteral("spostata dalle impostazioni nell'archivio delle password")), 2);
    EXPECT_EQ(text.count(QStringLiteral("password dell'account Millewin spostata dal database di servizio")),
              1);
    EXPECT_FALSE(text.contains(QStringLiteral("s3greta")));

    // Once: the next start finds nothing to move.
    MillewinModes::moveClearPasswords(settings, f.secrets, f.service->db(), log);
    EXPECT_EQ(f.folder.read(QStringLiteral("velklog.txt")), text);
}

TEST(ExamCodes, EachCodeIsEditedFromItsStoredValueAndOnlyTheNtCodeAndOriginFollowAtOnce)
{
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    const QString cfg = QStringLiteral("Config");
    EXPECT_EQ(settings.value(cfg, QStringLiteral("TP_MWIN_Code")), QStringLiteral(" 961"));
    EXPECT_EQ(settings.value(cfg, QStringLiteral("INR_NT_Code")), QStringLiteral("90.75.4"));
    const struct {
        ExamCodes::Code code;
        const char *key;
        const char *title;
        const char *message;
        bool atOnce;
    } cases[] = {
        {ExamCodes::Code::InrMw, "INR_MW_Code", "Codice INR per Mw",
         "Codice Mw INR : 777\r\nSalvato nel registro di questo PC\r\nEventuali modifiche di questo codice "
         "dovranno "
         "essere reinserite",
         false},
        {ExamCodes::Code::InrNt, "INR_NT_Code", "Codice NT INR",
         "Codice INT NR : 777\r\nSalvato nel registro di questo PC", true},
        {ExamCodes::Code::InrOrigin, "INR_ORIGIN", "Codice NT_ORIGIN",
         "Codice INR_ORIGIN : 777\r\nSalvato nel registro di questo PC", true},
        {ExamCodes::Code::TpMw, "TP_MWIN_Code", "Codice TEMPO DI PROTROMBINA per Mw",
         "Codice Mw Tempo di Protrombina : 777\r\nSalvato nel registro di questo PC\r\nEventuali modifiche "
         "di questo "
         "codice dovranno essere reinserite",
         false},
    };
    for (const auto &c : cases) {
        const QString key = QLatin1String(c.key);
        QString inMemory = QStringLiteral("in memoria");
        // Cancel and an empty answer change nothing.
        for (const QVariant &answer : {QVariant(), QVariant(QString())}) {
            ScriptedPrompter prompter;
            prompter.reply(answer);
            ExamCodes::modifica_codice(c.code, settings, prompter, inMemory);
            EXPECT_FALSE(settings.contains(cfg, key)) << c.key;
        }
        ScriptedPrompter prompter;
        prompter.reply(QStringLiteral("777"));
        ExamCodes::modifica_codice(c.code, settings, prompter, inMemory);
        ASSERT_EQ(prompter.messages().size(), 2) << c.key;
        EXPECT_EQ(prompter.messages()[0].title, QLatin1String(c.title));
        EXPECT_EQ(prompter.messages()[1].text, QString::fromUtf8(c.message));
        EXPECT_EQ(settings.value(cfg, key), QStringLiteral("777"));
        EXPECT_EQ(inMemory, c.atOnce ? QStringLiteral("777") : QStringLiteral("in memoria")) << c.key;
    }
}

TEST(ExamCodes, TheCatalogueLookUpsSendCapitalsAndNumberTheRowsFound)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw(1);
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    mw.exec(QStringLiteral("INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code) VALUES "
                           "('5000', 'ANTICORPI ANTI-INR''S', 'prova', '99.99.9')"));
    MillewinConnection connection;
    QString error;
    ASSERT_TRUE(connection.open(mw.odbcString(), &error)) << error.toStdString();

    ScriptedPrompter prompter;
    prompter.reply(QStringLiteral("inr"));
    const std::optional<QString> byDescription =
        ExamCodes::cerca_codici(ExamCodes::LookupBy::Description, connection, prompter);
    ASSERT_TRUE(byDescription);
    EXPECT_EQ(prompter.messages().value(0).title, QStringLiteral("Ricerca per descrizione"));
    const QStringList lines = byDescription->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << byDescription->toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("1 => MwCode: 2631 Descr: INR Origine: catalogo_veneto NT: 90.75.4")) ||
        lines.contains(QStringLiteral("2 => MwCode: 2631 Descr: INR Origine: catalogo_veneto NT: 90.75.4")))
        << byDescription->toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1 => ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2 => ")));

    // A quote in the text is part of the pattern, not of the statement.
    ScriptedPrompter quote;
    quote.reply(QStringLiteral("inr's"));
    const std::optional<QString> quoted =
        ExamCodes::cerca_codici(ExamCodes::LookupBy::Description, connection, quote);
    ASSERT_TRUE(quoted);
    EXPECT_TRUE(quoted->startsWith(QStringLiteral("1 => MwCode: 5000 ")));

    ScriptedPrompter byCode;
    byCode.reply(QStringLiteral("961"));
    const std::optional<QString> tp =
        ExamCodes::cerca_codici(ExamCodes::LookupBy::MwCode, connection, byCode);
    ASSERT_TRUE(tp);
    EXPECT_EQ(*tp,
              QStringLiteral("1 => MwCode:  961 Descr: TEMPO DI PROTROMBINA (PT) Origine: catalogo_veneto "
                             "NT: 90.75.4\r\n"));

    const struct {
        ExamCodes::LookupBy by;
        const char *message;
    } nothing[] = {{ExamCodes::LookupBy::Description, "Non trovo record utilizzando come descrittore: zzz"},
                   {ExamCodes::LookupBy::MwCode, "Non trovo record utilizzando come identificatore: zzz"},
                   {ExamCodes::LookupBy::NtCode, "Non trovo record utilizzando come descrittore: zzz"}};
    for (const auto &n : nothing) {
        ScriptedPrompter none;
        none.reply(QStringLiteral("zzz"));
        EXPECT_FALSE(ExamCodes::cerca_codici(n.by, connection, none));
        EXPECT_EQ(none.texts().value(1), QLatin1String(n.message));
    }
    ScriptedPrompter empty;
    empty.reply(QString());
    EXPECT_FALSE(ExamCodes::cerca_codici(ExamCodes::LookupBy::NtCode, connection, empty));
    EXPECT_EQ(empty.messages().size(), 1);
}

TEST(MillewinDemo, ADatabaseThatAlreadyHasTheTablesIsLeftAlone)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw(3);
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    QString error;
    EXPECT_FALSE(MillewinDemo::createSchema(*mw.db, &error));
    EXPECT_EQ(error, QStringLiteral("il database contiene già le tabelle di Millewin"));
    EXPECT_EQ(mw.db->scalar(QStringLiteral("SELECT count(*) FROM pazienti")).toInt(), 3);
}

// The statements the import and the write-back send run on the stand-in as the program
// writes them, with their values bound.
TEST(MillewinDemo, ThePracticeAnswersTheStatementsOfTheLink)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw(60);
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    MillewinConnection connection;
    QString error;
    ASSERT_TRUE(connection.open(mw.odbcString(), &error)) << error.toStdString();

    auto q = connection.execute(
        QStringLiteral(
            "SELECT p.codice, p.cognome, p.nome, p.sesso,dateformat(p.nascita,'DD-MM-YYYY') as nascita, "
            "n.pa_drevoca,u.nomeuser as medico,p.codice_fiscale  FROM nos_002 n JOIN pazienti p ON "
            "p.codice = n.codice JOIN ut_story u on u.userid=p.userid Where p.cognome like ? AND "
            "(n.pa_drevoca Is Null or n.pa_drevoca > today() ) ORDER BY p.cognome, p.nome"),
        {QStringLiteral("%")}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    int listed = 0;
    while (q->next()) {
        ++listed;
        EXPECT_EQ(q->value(QStringLiteral("codice")).toString().size(), 22);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$"))
                        .match(q->value(QStringLiteral("nascita")).toString())
                        .hasMatch());
        EXPECT_TRUE(q->value(QStringLiteral("medico")).toString().startsWith(QStringLiteral("Dott. ")));
        EXPECT_TRUE(TaxCode::isWellFormed(q->value(QStringLiteral("codice_fiscale")).toString()));
    }
    EXPECT_GT(listed, 40);
    EXPECT_LT(listed, 60); // some left the doctor's list

    // By position: the code first, the doctor sixth.
    q = connection.execute(QStringLiteral("select * from pazienti order by codice limit 1"), {}, &error);
    ASSERT_TRUE(q && q->next()) << error.toStdString();
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("MW00000000000000000001"));
    EXPECT_TRUE(q->value(5).toString().startsWith(QStringLiteral("MED")));

    // One INR result per day, oldest first, written with a decimal point.
    q = connection.execute(
        QStringLiteral("select codice, count(*) from cart_accert where ac_nt_code=? group by "
                       "codice order by count(*) desc limit 1"),
        {QStringLiteral("90.75.4")}, &error);
    ASSERT_TRUE(q && q->next()) << error.toStdString();
    const QString code = q->value(0).toString();
    q = connection.execute(
        QStringLiteral("select distinct on (data_open) data_open, *   from cart_accert  where "
                       "codice=? and ac_nt_code=? and ac_val<>'' order by data_open limit 100 "),
        {code, QStringLiteral("90.75.4")}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    QDate previous;
    int results = 0;
    while (q->next()) {
        const QDate day = q->value(QStringLiteral("data_open")).toDate();
        EXPECT_TRUE(!previous.isValid() || day > previous);
        previous = day;
        const QString value = q->value(QStringLiteral("ac_val")).toString();
        EXPECT_FALSE(value.contains(QLatin1Char(',')));
        ++results;
    }
    EXPECT_GT(results, 3);

    // Open problems with their dates; the catalogue rows of the write-back; the heparins.
    q = connection.execute(
        QStringLiteral("select dateformat(data_open,'DD-MM-YYYY') as aperto,dateformat(time_last,"
                       "'DD-MM-YYYY') as aggiornato,nome_pbl as definizione,pb_code from "
                       "cart_pazpbl where codice = ? AND pb_status = 'A' and nome_pbl<>'' order by "
                       "time_last desc"),
        {code}, &error);
    ASSERT_TRUE(q && q->next()) << error.toStdString();
    q = connection.execute(
        QStringLiteral("select * from tab_acc where acc_nt_code=? OR rowid =? order by data_upd "
                       "desc limit 1"),
        {QStringLiteral("90.75.4"), QStringLiteral(" 961")}, &error);
    ASSERT_TRUE(q && q->next()) << error.toStdString();
    EXPECT_EQ(q->value(QStringLiteral("rowid")).toString(), QStringLiteral(" 961"));
    q = connection.execute(
        QStringLiteral(
            "SELECT mn_v_prodotti.codice_atc,mn_v_prodotti.descr_alter,mn_v_prodotti.codice_prodotto, "
            "mn_v_prodotti.co_attivo,mn_v_prodotti.cod_mono,mn_v_prodotti.descrizione, "
            "mn_prodotti_fast.note_ssn, mn_prodotti_fast.classe,mn_prodotti_fast.euro_pz1,"
            "mn_prodotti_fast.prescriv FROM (mn_v_prodotti INNER JOIN  mn_prodotti_fast ON "
            "mn_v_prodotti.codice_prodotto = mn_prodotti_fast.codice_prodotto) WHERE "
            "(((mn_v_prodotti.descrizione) LIKE ?) AND mn_v_prodotti.codice_atc like 'B01AB%')"),
        {QStringLiteral("EPAR%")}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    int heparins = 0;
    while (q->next()) {
        ++heparins;
        EXPECT_TRUE(q->value(5).toString().contains(QStringLiteral(" UI")));
    }
    EXPECT_EQ(heparins, 2);
}
