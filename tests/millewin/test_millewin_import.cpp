#include "MillewinFixture.h"
#include "MillewinImport.h"
#include "MillewinState.h"
#include "ScriptedPrompter.h"

#include <QSqlQuery>

namespace {

QString code(int n)
{
    return QStringLiteral("MW%1").arg(n, 20, 10, QLatin1Char('0'));
}

// A small practice: namesakes, a patient who left the list, surnames with a blank or an
// apostrophe.
struct ImportTest : ::testing::Test {
    MillewinScratch mw;
    MillewinState state;

    void SetUp() override
    {
        VELK_REQUIRE_MILLEWIN();
        ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
        mw.exec(QStringLiteral("INSERT INTO ut_story (userid, nomeuser) VALUES ('MED1', 'Dott. Bianchi')"));
        const struct {
            int n;
            const char *surname, *name, *sex, *birth, *taxCode, *revoked;
        } patients[] = {
            {1, "ROSSI", "MARIO", "M", "1950-01-01", "RSSMRA50A01H501U", nullptr},
            {2, "ROSSI", "MARIA", "F", "1952-02-02", "RSSMRA52B42H501X", "2020-01-01"},
            {3, "ROSSINI", "PAOLO", "M", "1960-03-03", "RSSPLA60C03H501Z", nullptr},
            {4, "D'ANGELO", "LUCA", "M", "1970-04-04", "DNGLCU70D04H501K", nullptr},
            {5, "DE LUCA", "ANNA", "F", "1945-05-05", "DLCNNA45E45H501P", nullptr},
            {6, "DE LUCA", "MARIA", "F", "1947-06-06", "DLCMRA47H46H501Q", "2021-01-01"},
            {7, "ROSSI", "MARIO", "M", "1950-01-01", "RSSMRA50A01F205W", nullptr},
        };
        for (const auto &p : patients) {
            mw.exec(QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid, "
                                   "codice_fiscale) VALUES (?, ?, ?, ?, ?, 'MED1', ?)"),
                    {code(p.n), QString::fromUtf8(p.surname), QString::fromLatin1(p.name),
                     QString::fromLatin1(p.sex), QDate::fromString(QString::fromLatin1(p.birth), Qt::ISODate),
                     QString::fromLatin1(p.taxCode)});
            mw.exec(QStringLiteral(
                        "INSERT INTO nos_002 (codice, userid, pa_drevoca, pa_ind, resid_civico, pa_cit, "
                        "pa_pro, pa_cap, pa_tel, email) VALUES (?, 'MED1', ?, 'VIA ROMA', '12', "
                        "'PADOVA', 'PD', '35100', '049123456', NULL)"),
                    {code(p.n), p.revoked
                                    ? QVariant(QDate::fromString(QString::fromLatin1(p.revoked), Qt::ISODate))
                                    : QVariant(QMetaType::fromType<QDate>())});
        }
        QString error;
        ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
        state.mw_attivo = true;
    }

    QStringList found(const QString &text)
    {
        QString error;
        const auto rows = MillewinImport::searchPatients(*state.connection, text, &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        QStringList out;
        for (const MillewinImport::PatientRow &r : rows.value_or(QList<MillewinImport::PatientRow>()))
            out << r.codice.right(1);
        out.sort();
        return out;
    }

    void addResult(int n, const QDate &date, const QString &value,
                   const QString &nt = QStringLiteral("90.75.4"))
    {
        mw.exec(QStringLiteral(
                    "INSERT INTO cart_accert (codice, data_open, ac_nt_code, ac_val) VALUES (?, ?, ?, ?)"),
                {code(n), date, nt, value});
    }
};

} // namespace

TEST_F(ImportTest, PatientSearchTable)
{
    const struct {
        const char *text;
        QStringList patients;
    } cases[] = {
        {"RO", {}},                      // two letters: no search
        {"ROSSI", {"1", "2", "3", "7"}}, // surname alone: also who left
        {"ROSSI MARIO", {"1", "7"}},     // surname and name
        {"RSSMRA50A01H501U", {"1"}},     // tax code
        {"ROSSI MARIO ABCD", {}},        // 16 characters: a tax code
        {"DE LUCA ANNA", {"5"}},         // two blanks: the last word is the name
        {"DE LUCA MARIA", {}},           // ... and who left is not listed
        {"DE LUCA", {"5"}},              // one blank: the whole text as surname
        {"D'ANGELO", {"4"}},             // apostrophe, no blank
        {"D'ANGELO LU", {"4"}},          // apostrophe, one blank
        {"NESSUNO", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found(QString::fromUtf8(c.text)), c.patients);
    }
}

TEST_F(ImportTest, ChoosingAPatientAndAProblem)
{
    mw.exec(
        QStringLiteral("INSERT INTO cart_pazpbl (codice, pb_code, nome_pbl, pb_status, data_open, data_upd, "
                       "time_last) VALUES (?, 'P1', 'FIBRILLAZIONE ATRIALE', 'A', '2020-01-01', "
                       "'2024-01-01', '2024-01-01'), (?, 'P2', 'PROTESI VALVOLARE MECCANICA', 'A', "
                       "'2019-01-01', '2025-01-01', '2025-01-01'), (?, 'P3', 'FRATTURA', 'C', '2018-01-01', "
                       "'2026-01-01', '2026-01-01'), (?, 'P4', '', 'A', '2018-01-01', '2026-01-01', "
                       "'2026-01-01')"),
        {code(1), code(1), code(1), code(1)});
    QString error;
    const auto rows =
        MillewinImport::searchPatients(*state.connection, QStringLiteral("ROSSI MARIO"), &error);
    ASSERT_TRUE(rows && rows->size() == 2);
    MillewinLink link;
    // A heading row (no full code) chooses nobody.
    MillewinImport::PatientRow heading;
    heading.codice = QStringLiteral("codice");
    EXPECT_FALSE(MillewinImport::choosePatient(link, heading));
    EXPECT_TRUE(link.mille_codice.isEmpty());
    const MillewinImport::PatientRow &first = rows->at(0).codice == code(1) ? rows->at(0) : rows->at(1);
    ASSERT_TRUE(MillewinImport::choosePatient(link, first));
    EXPECT_EQ(link.surname, QStringLiteral("ROSSI"));
    EXPECT_EQ(link.birthDate, QDate(1950, 1, 1));
    EXPECT_EQ(link.doctorName, QStringLiteral("Dott. Bianchi"));
    const auto problems = MillewinImport::openProblems(*state.connection, link.mille_codice, &error);
    ASSERT_TRUE(problems) << error.toStdString();
    ASSERT_EQ(problems->size(), 2); // open and named, the last updated first
    EXPECT_EQ(problems->at(0).definizione, QStringLiteral("PROTESI VALVOLARE MECCANICA"));
    EXPECT_EQ(problems->at(0).aperto, QStringLiteral("01-01-2019"));
    MillewinImport::chooseProblem(link, problems->at(0));
    EXPECT_EQ(link.mille_pb_code, QStringLiteral("P2"));
    EXPECT_EQ(
        MillewinImport::confirmation(link),
        QStringLiteral(
            "assistito: ROSSI MARIO \r\ndata nascita:01/01/1950 \r\nproblema: PROTESI VALVOLARE MECCANICA"));
    ASSERT_TRUE(MillewinImport::fetchAddress(*state.connection, link, &error)) << error.toStdString();
    EXPECT_EQ(link.address, QStringLiteral("VIA ROMA 12"));
    EXPECT_EQ(link.town, QStringLiteral("PADOVA"));
    EXPECT_EQ(link.postCode, QStringLiteral("35100"));
    EXPECT_EQ(link.email, QString()); // null reads as empty
    EXPECT_EQ(link.mille_userid, QStringLiteral("MED1"));
    // Choosing another patient forgets the problem.
    const MillewinImport::PatientRow &other = rows->at(0).codice == code(1) ? rows->at(1) : rows->at(0);
    ASSERT_TRUE(MillewinImport::choosePatient(link, other));
    EXPECT_TRUE(link.mille_pb_code.isEmpty());
    EXPECT_TRUE(link.problemName.isEmpty());
}

TEST_F(ImportTest, TheNewestHundredResultsComeOldestFirst)
{
    const QDate first(2020, 1, 1);
    for (int i = 0; i < 150; ++i)
        addResult(1, first.addDays(7 * i), QStringLiteral("2.%1").arg(i % 10));
    addResult(1, first.addDays(7 * 149 + 1), QString()); // empty: left out
    addResult(1, first.addDays(7 * 149 + 2), QStringLiteral("140"),
              QStringLiteral("90.62.2")); // another exam
    MillewinLink link;
    link.mille_codice = code(1);
    link.results = {{QDate(1999, 1, 1), QStringLiteral("9")}};
    QString error;
    ASSERT_TRUE(MillewinImport::fetchResults(*state.connection, link, QStringLiteral("90.75.4"), &error))
        << error.toStdString();
    ASSERT_EQ(link.results.size(), 100);
    EXPECT_EQ(link.results.first().date, first.addDays(7 * 50));
    EXPECT_EQ(link.results.last().date, first.addDays(7 * 149));
    EXPECT_EQ(link.results.last().value, QStringLiteral("2,9"));
    for (int i = 1; i < link.results.size(); ++i)
        ASSERT_LT(link.results.at(i - 1).date, link.results.at(i).date);
}

TEST(MillewinReadingsImport, OnlyPositiveValuesOnValidDatesAreStored)
{
    const QDate d(2025, 3, 1);
    const struct {
        const char *name;
        FetchedResult result;
        std::optional<double> stored;
    } cases[] = {
        {"vuoto", {d, QString()}, std::nullopt},
        {"zero", {d, QStringLiteral("0")}, std::nullopt},
        {"data non valida", {QDate(), QStringLiteral("2,5")}, std::nullopt},
        {"virgola", {d, QStringLiteral("2,35")}, 2.35},
        {"punto", {d, QStringLiteral("3.15")}, 3.15},
        {"testo", {d, QStringLiteral("n.d.")}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MillewinImport::ImportedReading> out = MillewinImport::importable({c.result});
        ASSERT_EQ(out.size(), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(out.first().inr, *c.stored); // the same digits, not a near value
        }
    }
    EXPECT_EQ(MillewinImport::readingsQuestion(12),
              QStringLiteral("Nel database di origine sono presenti  12 rilievi INR\r\n"
                             "Si desidera importarli nell'archivio di Velk?"));
}

TEST_F(ImportTest, LinkingAmongNamesakesLetsTheDoctorChoose)
{
    QString error;
    const auto found =
        MillewinImport::linkCandidates(*state.connection, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                                       QDate(1950, 1, 1), QStringLiteral("M"), &error);
    ASSERT_TRUE(found) << error.toStdString();
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).userid, QStringLiteral("MED1"));

    ScriptedPrompter pick;
    pick.reply(QStringLiteral("7")).answer(PromptAnswer::Ok).reply(QStringLiteral("2"));
    const auto chosen = MillewinImport::chooseCandidate(*found, pick);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->codice, found->at(1).codice);
    EXPECT_TRUE(pick.messages().at(0).text.contains(found->at(1).codice_fiscale));
    EXPECT_EQ(pick.messages().at(1).text, QStringLiteral("Indicare un numero da 1 a 2"));

    ScriptedPrompter giveUp;
    giveUp.reply(QVariant());
    EXPECT_FALSE(MillewinImport::chooseCandidate(*found, giveUp));

    // One match needs no choice; another birth date matches nobody.
    const auto one =
        MillewinImport::linkCandidates(*state.connection, QStringLiteral("D'ANGELO"), QStringLiteral("LUCA"),
                                       QDate(1970, 4, 4), QStringLiteral("M"));
    ASSERT_TRUE(one && one->size() == 1);
    ScriptedPrompter none;
    EXPECT_EQ(MillewinImport::chooseCandidate(*one, none)->codice, code(4));
    const auto nobody =
        MillewinImport::linkCandidates(*state.connection, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                                       QDate(1950, 1, 2), QStringLiteral("M"));
    ASSERT_TRUE(nobody);
    EXPECT_TRUE(nobody->isEmpty());
}
