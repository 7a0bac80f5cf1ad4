#include "DiagnosticLog.h"
#include "MillewinFixture.h"
#include "MillewinOutbox.h"
#include "MillewinState.h"
#include "MillewinWriteBack.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCode = QStringLiteral("PAZ0000000000000000001");

// A practice with one linked patient and the prothrombin-time exam in the catalogue.
struct WriteBackTest : ::testing::Test {
    MillewinScratch mw;
    MillewinState state;
    ScriptedPrompter prompter;
    TempFolder folder;
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    MillewinOutbox outbox{service->db()};
    DiagnosticLog log{folder.file(QStringLiteral("velklog.txt")), nullptr};
    QStringList statuses;
    WriteBackReading reading;
    WriteBackOptions options;
    QString inrMwCode = QStringLiteral("9999");

    void SetUp() override
    {
        VELK_REQUIRE_MILLEWIN();
        ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
        mw.exec(QStringLiteral("INSERT INTO ut_story (userid, nomeuser) VALUES ('MED1', 'Dott. Rossi')"));
        mw.exec(QStringLiteral(
                    "INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid, codice_fiscale) "
                    "VALUES (?, 'D''ANGELO', 'MARIA', 'F', '1950-03-04', 'MED1', 'DNGMRA50C44H501X')"),
                {kCode});
        mw.exec(QStringLiteral(
            "INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code, acc_costo, acc_euro, "
            "acc_tipo, data_upd) VALUES (' 961', 'TEMPO DI PROTROMBINA (PT)', 'catalogo', "
            "'90.75.4', '3,50', '3,50', 'L', '2026-01-01 10:00:00')"));
        QString error;
        ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
        state.mw_attivo = true;
        reading.milleImport = true;
        reading.patientId = QStringLiteral("DNGMRA50C44H501X");
        reading.readingCodice = 41;
        reading.milleCodice = kCode;
        reading.milleProblemCode = QStringLiteral("PB7");
        reading.lastInr = 2.35f;
        reading.previousInr = 3.1f;
        reading.currentDose = 35;
        reading.newDose = 32.5f;
        reading.nextControl = QDate(2026, 12, 28);
        reading.coverage = 82;
        reading.inRange = true;
        reading.stability = 2;
        reading.rangeMin = 2;
        reading.rangeMax = 3;
        reading.reportText = QStringLiteral("Referto di prova\nl'INR è nell'intervallo");
        reading.now = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 250));
        options.inrNtCode = QStringLiteral("90.75.4");
        options.tpMwinCode = QStringLiteral(" 961");
        options.inrMwCode = &inrMwCode;
    }

    WriteBackResult write()
    {
        return MillewinWriteBack::aggiorna_millewin(
            state, &outbox, reading, options, prompter, [this](const QString &t) { statuses << t; }, &log);
    }

    QString logText() const { return folder.read(QStringLiteral("velklog.txt")); }

    int count(const QString &table)
    {
        QSqlQuery q(mw.db->db());
        q.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }

    /// The exam rows as written, the master first.
    QList<QSqlRecord> examRows()
    {
        QSqlQuery q(mw.db->db());
        q.exec(QStringLiteral("SELECT *, to_char(data_open, 'YYYY-MM-DD') AS giorno, "
                              "to_char(data_upd, 'YYYY-MM-DD HH24:MI:SS') AS stamp FROM cart_accert "
                              "ORDER BY rowid_master NULLS FIRST"));
        QList<QSqlRecord> rows;
        while (q.next())
            rows << q.record();
        return rows;
    }
};

} // namespace

TEST_F(WriteBackTest, TheThreeRowsCarryTheReading)
{
    const WriteBackResult r = write();
    ASSERT_EQ(r.outcome, WriteBackResult::Outcome::Written) << r.error.toStdString();
    EXPECT_EQ(statuses, (QStringList{MillewinWriteBack::statusBusy(), MillewinWriteBack::statusDone()}));
    EXPECT_TRUE(prompter.messages().isEmpty());
    const QList<QSqlRecord> rows = examRows();
    ASSERT_EQ(rows.size(), 2);
    const QSqlRecord &master = rows[0];
    const QSqlRecord &inr = rows[1];
    auto v = [](const QSqlRecord &row, const char *column) {
        return row.value(QString::fromLatin1(column)).toString();
    };
    EXPECT_EQ(v(master, "codice"), kCode);
    EXPECT_EQ(v(master, "giorno"), QStringLiteral("2026-12-14"));
    EXPECT_EQ(v(master, "stamp"), QStringLiteral("2026-12-14 09:05:07"));
    EXPECT_EQ(v(master, "ora"), QStringLiteral("09:05"));
    EXPECT_EQ(v(master, "userid"), QStringLiteral("MED1"));
    EXPECT_EQ(v(master, "pb_code"), QStringLiteral("PB7"));
    EXPECT_EQ(v(master, "ur_pb_id"), QStringLiteral("PB7"));
    EXPECT_EQ(v(master, "ac_des"), QStringLiteral("TEMPO DI PROTROMBINA (PT)"));
    EXPECT_EQ(v(master, "ac_val"), QStringLiteral("2.35"));
    EXPECT_EQ(v(master, "ac_code"), QStringLiteral(" 961"));
    EXPECT_EQ(v(master, "ac_tipo"), QStringLiteral("L"));
    EXPECT_EQ(v(master, "ac_out"), QStringLiteral("0"));
    EXPECT_EQ(v(master, "ac_prezzo"), QStringLiteral("3,50"));
    EXPECT_EQ(v(master, "euro"), QStringLiteral("3.50"));
    EXPECT_EQ(v(master, "ac_nt_code"), QStringLiteral("90.75.4"));
    EXPECT_EQ(v(master, "ac_norma"), QStringLiteral("(2,0 - 3,0)"));
    EXPECT_EQ(v(master, "ac_prn"), QStringLiteral("N"));
    EXPECT_TRUE(master.isNull(QStringLiteral("stampato")));
    EXPECT_EQ(
        v(master, "ac_mem"),
        QStringLiteral("Gestione Terapia Anticoagulante\r\nStima copertura terapeutica: 82,\r\n"
                       "Ultimo INR: 2.35 precedente:  3,1\r\ndose precedente: 35, nuova: 32,5  variazione: "
                       "-2,5 mg/sett\r\ncontrollo successivo proposto: 28/12/2026"));
    EXPECT_EQ(v(inr, "ac_des"), QStringLiteral("INR"));
    EXPECT_EQ(v(inr, "ac_val"), QStringLiteral("2,35"));
    EXPECT_EQ(v(inr, "ac_code"), QStringLiteral("2631"));
    EXPECT_EQ(v(inr, "ac_mem"), QString());
    EXPECT_FALSE(inr.isNull(QStringLiteral("ac_mem")));
    EXPECT_EQ(v(inr, "stampato"), QStringLiteral("1"));
    EXPECT_EQ(v(inr, "rowid_master"), v(master, "rowid"));
    EXPECT_EQ(v(master, "rowid"), r.rowId1);
    EXPECT_EQ(v(inr, "rowid"), r.rowId2);
    EXPECT_NE(r.rowId1, r.rowId2);
    EXPECT_EQ(r.rowId1.size(), 7);
    QSqlQuery diary(mw.db->db());
    diary.exec(QStringLiteral("SELECT rowid, de_descr, de_flag, pb_code FROM cart_descriz"));
    ASSERT_TRUE(diary.next());
    EXPECT_EQ(diary.value(0).toString(), r.rowId1);
    EXPECT_EQ(diary.value(1).toString(), v(master, "ac_mem") + QLatin1Char(' '));
    EXPECT_EQ(diary.value(2).toString(), QString());
    EXPECT_EQ(diary.value(3).toString(), QStringLiteral("PB7"));
    EXPECT_FALSE(diary.next());
    // The diagnostic message shows the code the INR row carries from now on.
    EXPECT_EQ(inrMwCode, QStringLiteral("2631"));
    // Sent at once: nothing waits.
    EXPECT_EQ(outbox.count(), 0);
    EXPECT_EQ(r.waiting, 0);
}

// What is written for a few readings and set-ups.
TEST_F(WriteBackTest, SwitchesRangesAndResultsTable)
{
    struct Case {
        const char *name;
        bool exams, diary, summary;
        float inr, min, max;
        bool inRange;
        int stability;
        int examRows, diaryRows;
        const char *point, *comma, *out, *norma;
        bool wholeReport;
    } cases[] = {
        {"tutto", true, true, true, 2.35f, 2, 3, true, 3, 2, 1, "2.35", "2,35", "0", "(2,0 - 3,0)", false},
        {"solo diario completo", false, true, false, 1.8f, 2, 3, false, 1, 0, 1, "", "", "", "", true},
        {"solo accertamenti", true, false, true, 4.2f, 2.5f, 3.5f, false, 3, 2, 0, "4.2", "4,2", "2",
         "(2,5 - 3,5)", false},
        {"fuori range lievi variazioni", true, true, false, 1.6f, 2, 3, false, 2, 2, 1, "1.6", "1,6", "1",
         "(2,0 - 3,0)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mw.exec(QStringLiteral("DELETE FROM cart_accert"));
        mw.exec(QStringLiteral("DELETE FROM cart_descriz"));
        options.exams = c.exams;
        options.diary = c.diary;
        options.summary = c.summary;
        reading.lastInr = c.inr;
        reading.rangeMin = c.min;
        reading.rangeMax = c.max;
        reading.inRange = c.inRange;
        reading.stability = c.stability;
        ASSERT_EQ(write().outcome, WriteBackResult::Outcome::Written);
        EXPECT_EQ(count(QStringLiteral("cart_accert")), c.examRows);
        EXPECT_EQ(count(QStringLiteral("cart_descriz")), c.diaryRows);
        const QList<QSqlRecord> rows = examRows();
        if (rows.size() == 2) {
            EXPECT_EQ(rows[0].value(QStringLiteral("ac_val")).toString(), QString::fromLatin1(c.point));
            EXPECT_EQ(rows[1].value(QStringLiteral("ac_val")).toString(), QString::fromLatin1(c.comma));
            EXPECT_EQ(rows[0].value(QStringLiteral("ac_out")).toString(), QString::fromLatin1(c.out));
            EXPECT_EQ(rows[1].value(QStringLiteral("ac_out")).toString(), QString::fromLatin1(c.out));
            EXPECT_EQ(rows[0].value(QStringLiteral("ac_norma")).toString(), QString::fromLatin1(c.norma));
            EXPECT_EQ(rows[1].value(QStringLiteral("ac_norma")).toString(), QString::fromLatin1(c.norma));
        }
        if (c.diaryRows) {
            QSqlQuery q(mw.db->db());
            q.exec(QStringLiteral("SELECT de_descr FROM cart_descriz"));
            ASSERT_TRUE(q.next());
            // The whole report keeps its apostrophes as typed.
            EXPECT_EQ(q.value(0).toString(),
                      (c.wholeReport ? reading.reportText : MillewinWriteBack::summary(reading)) +
                          QLatin1Char(' '));
        }
    }
}

// Nothing is written, and nothing asked, when there is nothing to write.
TEST_F(WriteBackTest, NothingDueWritesNothing)
{
    struct Case {
        const char *name;
        bool active, linked, abandoned, askFirst, exams, diary;
        PromptAnswer answer;
        WriteBackResult::Outcome outcome;
        int messages;
    } cases[] = {
        {"non collegato", true, false, false, true, true, true, PromptAnswer::Ok,
         WriteBackResult::Outcome::NotDue, 0},
        {"calcolo abbandonato", true, true, true, true, true, true, PromptAnswer::Ok,
         WriteBackResult::Outcome::NotDue, 0},
        {"No alla domanda", true, true, false, true, true, true, PromptAnswer::No,
         WriteBackResult::Outcome::Declined, 1},
        {"nessuna tabella", true, true, false, false, false, false, PromptAnswer::Ok,
         WriteBackResult::Outcome::NothingChosen, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter p;
        if (c.askFirst && c.messages)
            p.answer(c.answer);
        if (!c.askFirst && c.messages)
            p.answer(PromptAnswer::Ok);
        state.mw_attivo = c.active;
        reading.milleImport = c.linked;
        reading.abandoned = c.abandoned;
        options.askFirst = c.askFirst;
        options.exams = c.exams;
        options.diary = c.diary;
        statuses.clear();
        const WriteBackResult r = MillewinWriteBack::aggiorna_millewin(
            state, &outbox, reading, options, p, [this](const QString &t) { statuses << t; }, &log);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(p.messages().size(), c.messages);
        EXPECT_TRUE(statuses.isEmpty());
        EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
        EXPECT_EQ(count(QStringLiteral("cart_descriz")), 0);
        EXPECT_EQ(outbox.count(), 0);
    }
    ASSERT_EQ(statuses.size(), 0);
}

// Millewin did not open at start-up: the result is kept, the doctor sees that it waits,
// and it reaches Millewin when the queue is sent.
TEST_F(WriteBackTest, WithoutTheConnectionOfTheStartTheResultWaits)
{
    state.mw_attivo = false;
    const WriteBackResult r = write();
    EXPECT_EQ(r.outcome, WriteBackResult::Outcome::Unreachable);
    EXPECT_EQ(statuses, QStringList{MillewinWriteBack::statusWaiting()});
    EXPECT_EQ(statuses.last(),
              QStringLiteral("Millewin non raggiungibile: il risultato verrà trascritto appena possibile"));
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(r.waiting, 1);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
    EXPECT_TRUE(
        logText().contains(QStringLiteral("risultato in attesa per Millewin (rilievo 41 del 14/12/2026")))
        << logText().toStdString();

    // What waits holds no password, only the rows to write.
    const std::optional<QList<PendingWriteBack>> waiting = outbox.pending();
    ASSERT_TRUE(waiting && waiting->size() == 1);
    EXPECT_EQ(waiting->first().readingCodice, 41);
    EXPECT_EQ(waiting->first().inrPoint, QStringLiteral("2.35"));

    const SendReport sent = MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log);
    EXPECT_EQ(sent.written, 1);
    EXPECT_EQ(sent.remaining, 0);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
    EXPECT_EQ(count(QStringLiteral("cart_descriz")), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("risultato in attesa trascritto in Millewin: rilievo 41")));
    // Sent once: a second sending finds nothing.
    EXPECT_EQ(MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log).written, 0);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
}

TEST_F(WriteBackTest, TheQuestionOfTheConfigurationGoesOnWithYes)
{
    options.askFirst = true;
    prompter.answer(PromptAnswer::Yes);
    EXPECT_EQ(write().outcome, WriteBackResult::Outcome::Written);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("aggiornare la tabella accertamenti di Millewin?"));
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
}

TEST_F(WriteBackTest, AFailingInsertLeavesNothingBehindAndTheResultWaits)
{
    // The diary refuses its row: the two exam rows written before it go too.
    mw.exec(QStringLiteral("ALTER TABLE cart_descriz ADD CONSTRAINT no_rows CHECK (false) NOT VALID"));
    const WriteBackResult r = write();
    EXPECT_EQ(r.outcome, WriteBackResult::Outcome::Failed);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
    EXPECT_EQ(count(QStringLiteral("cart_descriz")), 0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(
        QStringLiteral("tabella accertamenti non aggiornabile in questa versione di MilleWin®\r\n")));
    EXPECT_TRUE(prompter.messages()[0].text.contains(QStringLiteral("no_rows")))
        << prompter.messages()[0].text.toStdString();
    EXPECT_EQ(statuses.last(), MillewinWriteBack::statusHeld());
    // The failure is in the log (and on standard error) too, and the result is kept.
    EXPECT_TRUE(
        logText().contains(QStringLiteral("[start:aggiorna_millewin]tabella accertamenti non aggiornabile")))
        << logText().toStdString();
    const std::optional<QList<PendingWriteBack>> waiting = outbox.pending();
    ASSERT_TRUE(waiting && waiting->size() == 1);
    EXPECT_EQ(waiting->first().attempts, 1);
    EXPECT_TRUE(waiting->first().lastError.contains(QStringLiteral("no_rows")));
    // The connection is usable afterwards, out of the failed transaction.
    mw.exec(QStringLiteral("ALTER TABLE cart_descriz DROP CONSTRAINT no_rows"));
    EXPECT_EQ(MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log).written, 1);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
    EXPECT_EQ(count(QStringLiteral("cart_descriz")), 1);
    EXPECT_EQ(outbox.count(), 0);
}

TEST_F(WriteBackTest, RowIdentifiersAreDrawnAgainOnAClash)
{
    mw.exec(QStringLiteral("INSERT INTO cart_accert (codice, rowid) VALUES ('ALTRO', 'aaaaaaa')"));
    mw.exec(QStringLiteral("INSERT INTO cart_descriz (codice, rowid) VALUES ('ALTRO', 'bbbbbbb')"));
    // The master's taken in the exam table; then in the diary; then the INR row's in the
    // exam table; then both free.
    QStringList draws{QStringLiteral("aaaaaaa"), QStringLiteral("ccccccc"), QStringLiteral("bbbbbbb"),
                      QStringLiteral("ddddddd"), QStringLiteral("eeeeeee"), QStringLiteral("aaaaaaa"),
                      QStringLiteral("fffffff"), QStringLiteral("ggggggg")};
    options.drawRowId = [&draws] { return draws.takeFirst(); };
    const WriteBackResult r = write();
    ASSERT_EQ(r.outcome, WriteBackResult::Outcome::Written) << r.error.toStdString();
    EXPECT_EQ(r.rowId1, QStringLiteral("fffffff"));
    EXPECT_EQ(r.rowId2, QStringLiteral("ggggggg"));
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 3);
}

// A look-up of the row identifiers that fails ends the write-back at once with its
// reason: no drawing again and again against a table that cannot be read.
TEST_F(WriteBackTest, ARowIdLookUpThatFailsEndsAtOnce)
{
    mw.exec(QStringLiteral("ALTER TABLE cart_descriz RENAME TO cart_descriz_altrove"));
    int draws = 0;
    options.drawRowId = [&draws] { return QStringLiteral("id%1").arg(++draws); };
    QElapsedTimer timer;
    timer.start();
    const WriteBackResult r = write();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(r.outcome, WriteBackResult::Outcome::Failed);
    EXPECT_EQ(draws, 2); // the two of the reading, none more
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("verifica degli identificativi di riga non riuscita: ")))
        << r.error.toStdString();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.contains(QStringLiteral("cart_descriz")));
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
}

// A sending whose commit reached Millewin but whose end did not reach Velk (the entry
// stayed in the queue): the next sending finds its rows and writes nothing twice.
TEST_F(WriteBackTest, AnEarlierSendingThatReachedMillewinIsNotWrittenAgain)
{
    PendingWriteBack entry = MillewinWriteBack::compose(reading, options);
    ASSERT_EQ(MillewinWriteBack::deliver(*state.connection, entry).outcome,
              WriteBackResult::Outcome::Written);
    ASSERT_TRUE(outbox.enqueue(entry));
    const SendReport sent = MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log);
    EXPECT_EQ(sent.written, 1);
    EXPECT_EQ(sent.remaining, 0);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
    EXPECT_EQ(count(QStringLiteral("cart_descriz")), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("risultato già presente in Millewin, tolto dalla coda")));
}

// The queue goes in the order stored; a result Millewin refuses waits and holds back the
// later ones of its patient, not those of others.
TEST_F(WriteBackTest, TheQueueKeepsEachPatientsOrder)
{
    const QString other = QStringLiteral("PAZ0000000000000000002");
    mw.exec(QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid) VALUES "
                           "(?, 'BIANCHI', 'ANNA', 'F', '1949-01-01', 'MED1')"),
            {other});
    mw.exec(QStringLiteral("ALTER TABLE cart_accert ADD CONSTRAINT no_99 CHECK (ac_val <> '9.9') NOT VALID"));
    auto queue = [&](const QString &codice, float inr, int codiceRilievo) {
        reading.milleCodice = codice;
        reading.lastInr = inr;
        reading.readingCodice = codiceRilievo;
        ASSERT_TRUE(outbox.enqueue(MillewinWriteBack::compose(reading, options)));
    };
    queue(kCode, 9.9f, 1);
    queue(kCode, 2.5f, 2);
    queue(other, 2.5f, 3);
    QList<QPair<int, WriteBackResult::Outcome>> seen;
    auto record = [&seen](const PendingWriteBack &e, const WriteBackResult &r) {
        seen.append({e.readingCodice, r.outcome});
    };
    SendReport sent = MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log, {}, 0, record);
    using O = WriteBackResult::Outcome;
    EXPECT_EQ(seen, (QList<QPair<int, O>>{{1, O::Failed}, {2, O::Held}, {3, O::Written}}));
    EXPECT_EQ(sent.written, 1);
    EXPECT_EQ(sent.failed, 1);
    EXPECT_EQ(sent.remaining, 2);
    EXPECT_FALSE(sent.unreachable);

    mw.exec(QStringLiteral("ALTER TABLE cart_accert DROP CONSTRAINT no_99"));
    seen.clear();
    sent = MillewinWriteBack::trascrivi_in_attesa(*state.connection, outbox, &log, {}, 0, record);
    EXPECT_EQ(seen, (QList<QPair<int, O>>{{1, O::Written}, {2, O::Written}}));
    EXPECT_EQ(sent.remaining, 0);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 6);
}

TEST(MillewinRowId, SevenCharactersOfTheAlphabet)
{
    const QString alphabet = MillewinWriteBack::rowIdAlphabet();
    EXPECT_EQ(alphabet.size(), 95);
    EXPECT_FALSE(alphabet.contains(QLatin1Char('\'')));
    EXPECT_FALSE(alphabet.contains(QLatin1Char('\\')));
    EXPECT_FALSE(alphabet.contains(QLatin1Char('v')));
    EXPECT_FALSE(alphabet.contains(QLatin1Char('V')));
    EXPECT_EQ(alphabet.count(QLatin1Char('+')), 2);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = MillewinWriteBack::randomRowId();
        ASSERT_EQ(id.size(), 7);
        for (QChar ch : id)
            ASSERT_TRUE(alphabet.contains(ch));
        seen.insert(id);
    }
    // Seeded once: two calls in the same instant do not repeat each other.
    EXPECT_GT(seen.size(), 195);
}

TEST_F(WriteBackTest, APatientGoneFromMillewinIsReportedAndNothingWritten)
{
    reading.milleCodice = QStringLiteral("NESSUNO000000000000000");
    const WriteBackResult r = write();
    EXPECT_EQ(r.outcome, WriteBackResult::Outcome::PatientGone);
    EXPECT_EQ(statuses.last(), MillewinWriteBack::statusUnlinked());
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
    // Dropped from the queue, with a line in the log; the caller removes the link.
    EXPECT_EQ(outbox.count(), 0);
    ASSERT_EQ(r.dropped.size(), 1);
    EXPECT_EQ(r.dropped.first().patientId, QStringLiteral("DNGMRA50C44H501X"));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("paziente non più presente in Millewin: risultato tolto dalla "
                                          "coda senza trascriverlo")));
}

TEST_F(WriteBackTest, AMissingCatalogueRowIsExplained)
{
    options.inrNtCode = QStringLiteral("00.00.0");
    options.tpMwinCode = QStringLiteral("XX");
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(write().outcome, WriteBackResult::Outcome::NoCatalogueRow);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(
        QStringLiteral("Problemi con il codice dell'accertamento INR (non trovato)\r\n")));
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 0);
    EXPECT_EQ(outbox.count(), 1); // kept for when the codes are right
}

TEST_F(WriteBackTest, AClosedConnectionIsOpenedAgain)
{
    state.connection->close();
    EXPECT_EQ(write().outcome, WriteBackResult::Outcome::Written);
    EXPECT_EQ(count(QStringLiteral("cart_accert")), 2);
}

TEST_F(WriteBackTest, ASlowStatementIsGivenUp)
{
    state.connection->setStatementTimeout(1);
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto q = state.connection->execute(QStringLiteral("SELECT pg_sleep(20)"), {}, &error);
    EXPECT_EQ(q, nullptr);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(error.isEmpty());
    // A server that does not answer in time counts as out of reach: a result waits.
    EXPECT_EQ(state.connection->lastFailure(), MillewinConnection::Failure::Unreachable);
}

TEST_F(WriteBackTest, TheDiagnosticModeShowsTheCodesInUse)
{
    options.diagnostic = true;
    options.mode = QStringLiteral("MillePS");
    prompter.answer(PromptAnswer::Cancel); // the answer is not used
    EXPECT_EQ(write().outcome, WriteBackResult::Outcome::Written);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("modalità diagnostica MillePS"));
    EXPECT_EQ(prompter.messages()[0].text,
              QStringLiteral("codice mw corrente INR=9999\r\ncodice NT corrente INR:90.75.4"));
    EXPECT_EQ(prompter.messages()[0].buttons, PromptButtons::OkCancel);
}
