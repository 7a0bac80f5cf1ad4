#include "ArchiveFixture.h"
#include "ImportMdbCommand.h"
#include "JetCopy.h"
#include "JetFile.h"
#include "JetImport.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

QString sample(const char *name)
{
    return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/jet/") + QString::fromLatin1(name);
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

/// The rows of one table of a sample file, each as its values.
QList<QVariantList> rowsOf(const JetFile &file, const QString &table)
{
    QList<QVariantList> rows;
    QString error;
    EXPECT_TRUE(file.read(table, [&rows](const QVariantList &row) {
        rows << row;
        return true;
    }, &error)) << qPrintable(error);
    return rows;
}

/// Tables laid out the way the reader returns them.
struct JetRows : JetSource {
    struct Table {
        QString name;
        QList<JetColumn> columns;
        QList<QVariantList> rows;
    };
    QList<Table> list;

    const Table *find(const QString &name) const
    {
        for (const Table &t : list)
            if (t.name == name)
                return &t;
        return nullptr;
    }
    QStringList tables() const override
    {
        QStringList names;
        for (const Table &t : list)
            names << t.name;
        return names;
    }
    std::optional<QList<JetColumn>> columns(const QString &name) const override
    {
        const Table *t = find(name);
        return t ? std::optional<QList<JetColumn>>(t->columns) : std::nullopt;
    }
    qint64 rowCount(const QString &name) const override { return find(name) ? find(name)->rows.size() : 0; }
    bool read(const QString &name, const std::function<bool(const QVariantList &)> &row, QString *) const override
    {
        for (const QVariantList &r : find(name)->rows)
            if (!row(r))
                break;
        return true;
    }
};

using T = JetColumn::Type;

/// An old archive: columns in another order and case, one the program no longer has, one
/// it gained since; every kind of value the archive holds.
JetRows oldArchive()
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}}\\f0 Prossimo controllo: "
                                       "lunedì. Perché? Però \u20ac 5\\par\r\n}");
    JetRows j;
    j.list << JetRows::Table{
        QStringLiteral("Clienti"),
        {{QStringLiteral("ID"), T::Text},          {QStringLiteral("Cognome"), T::Text},
         {QStringLiteral("nome"), T::Text},        {QStringLiteral("completo"), T::Text},
         {QStringLiteral("nascita"), T::DateTime}, {QStringLiteral("ace"), T::Boolean},
         {QStringLiteral("status"), T::Boolean},   {QStringLiteral("min"), T::Single},
         {QStringLiteral("target"), T::Single},    {QStringLiteral("max"), T::Single},
         {QStringLiteral("res_num_2"), T::Double}, {QStringLiteral("last_check"), T::DateTime},
         {QStringLiteral("last_inr"), T::Single},  {QStringLiteral("referto"), T::Memo},
         {QStringLiteral("fax"), T::Text}},
        {{QStringLiteral("RSSMRA40A01H501U"), QStringLiteral("Rossi"), QStringLiteral("Mario"),
          QStringLiteral("Rossi Mario"), utc(1940, 1, 1), false, true, 2.0f, 2.5f, 3.0f, 72.35,
          utc(2026, 2, 2), 2.3f, rtf, QStringLiteral("06 1234")},
         {QStringLiteral("VRDNNA55C41F205Z"), QStringLiteral("Verdì"), QStringLiteral("Anna"),
          QStringLiteral("Verdì Anna"), utc(1955, 3, 1), true, false, 2.5f, 3.0f, 3.5f, QVariant(),
          QVariant(), QVariant(), QVariant(), QVariant()},
         {QStringLiteral(" "), QStringLiteral("Senza"), QStringLiteral("Codice"), QVariant(), QVariant(), false,
          true, 2.0f, 2.5f, 3.0f, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
         {QStringLiteral("RSSMRA40A01H501U"), QStringLiteral("Rossi"), QStringLiteral("Doppio"), QVariant(),
          QVariant(), false, true, 2.0f, 2.5f, 3.0f, QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant()}}};
    j.list << JetRows::Table{
        QStringLiteral("rilievi"),
        {{QStringLiteral("codice"), T::Integer},
         {QStringLiteral("id"), T::Text},
         {QStringLiteral("data"), T::DateTime},
         {QStringLiteral("valore"), T::Single},
         {QStringLiteral("dose_pre"), T::Single},
         {QStringLiteral("dose_new"), T::Single},
         {QStringLiteral("next_check"), T::DateTime},
         {QStringLiteral("intervallo"), T::Integer},
         {QStringLiteral("res_log_1"), T::Boolean},
         {QStringLiteral("res_num_1"), T::Single},
         {QStringLiteral("res_txt_1"), T::Text}},
        {{qlonglong(17), QStringLiteral("RSSMRA40A01H501U"), utc(2026, 1, 5), 1.9f, 27.5f, 30.0f, utc(2026, 1, 19),
          qlonglong(14), false, 0.0f, QVariant()},
         {qlonglong(40), QStringLiteral("RSSMRA40A01H501U"), utc(2026, 2, 2, 10, 30), 2.3f, 30.0f, 30.0f,
          utc(2026, 3, 2), qlonglong(28), true, -1.25f, QStringLiteral("A|B|A|B|A|B|C")},
         {qlonglong(41), QVariant(), utc(2026, 2, 3), 2.0f, 30.0f, 30.0f, QVariant(), QVariant(), false, 0.0f,
          QVariant()}}};
    j.list << JetRows::Table{QStringLiteral("eventi"),
                             {{QStringLiteral("rowid"), T::Integer},
                              {QStringLiteral("id_cliente"), T::Text},
                              {QStringLiteral("data_evento"), T::DateTime},
                              {QStringLiteral("tipo_evento"), T::Text},
                              {QStringLiteral("descr_breve"), T::Text},
                              {QStringLiteral("event_descr"), T::Memo},
                              {QStringLiteral("status"), T::Text}},
                             {{qlonglong(3), QStringLiteral("VRDNNA55C41F205Z"), utc(2025, 11, 30),
                               QStringLiteral("EMO"), QStringLiteral("epistassi"), QStringLiteral("lieve, 10 minuti"),
                               QStringLiteral("A")}}};
    return j;
}

QVariantList row(ArchiveDb &a, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(a.db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    QVariantList out;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

} // namespace

TEST(JetFile, ReadsTheTypesOfAJet4File)
{
    QString error;
    auto file = JetFile::open(sample("DateTestDatabase.mdb"), &error);
    ASSERT_TRUE(file) << qPrintable(error);
    EXPECT_EQ(file->tables(), QStringList{QStringLiteral("DateTest")});
    const auto columns = file->columns(QStringLiteral("DateTest"));
    ASSERT_TRUE(columns);
    QList<T> types;
    for (const JetColumn &c : *columns)
        types << c.type;
    EXPECT_EQ(types, (QList<T>{T::Integer, T::DateTime, T::DateTime, T::DateTime, T::Memo, T::Text}));
    const QList<QVariantList> rows = rowsOf(*file, QStringLiteral("DateTest"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], (QVariantList{qlonglong(1), utc(2021, 12, 2), utc(2021, 12, 2), utc(2021, 12, 2),
                                     QStringLiteral("Hello"), QStringLiteral("Hello")}));
    // The odd years mdbtools' own text gets wrong: 9999, before 1900, before 1000.
    EXPECT_EQ(rows[1].mid(1, 3), (QVariantList{utc(9999, 1, 1), utc(9999, 1, 1), utc(9999, 1, 1)}));
    EXPECT_EQ(rows[2].mid(1, 3), (QVariantList{utc(1898, 1, 1), utc(1899, 1, 1), utc(1900, 1, 1)}));
    EXPECT_EQ(rows[3].mid(1, 3), (QVariantList{utc(632, 1, 1), utc(633, 1, 1), utc(634, 1, 1)}));
    EXPECT_EQ(rows[5].value(4), QStringLiteral("New line\r\nin field"));
    EXPECT_EQ(file->rowCount(QStringLiteral("DateTest")), 6);
}

TEST(JetFile, ReadsTheTypesAndCodePageOfAJet3File)
{
    QString error;
    auto file = JetFile::open(sample("nwind.mdb"), &error);
    ASSERT_TRUE(file) << qPrintable(error);
    EXPECT_TRUE(file->tables().contains(QStringLiteral("Order Details")));
    EXPECT_TRUE(file->tables().contains(QStringLiteral("Umsätze")));

    const QList<QVariantList> customers = rowsOf(*file, QStringLiteral("Customers"));
    ASSERT_EQ(customers.size(), 91);
    const auto anatr = std::find_if(customers.begin(), customers.end(),
                                    [](const QVariantList &r) { return r.value(0) == QStringLiteral("ANATR"); });
    ASSERT_NE(anatr, customers.end());
    EXPECT_EQ(anatr->value(4), QStringLiteral("Avda. de la Constitución 2222"));
    EXPECT_EQ(anatr->value(5), QStringLiteral("México D.F."));
    EXPECT_FALSE(anatr->value(6).isValid()); // Region: null, not an empty text

    const QList<QVariantList> details = rowsOf(*file, QStringLiteral("Order Details"));
    const auto discounted = std::find_if(details.begin(), details.end(), [](const QVariantList &r) {
        return r.value(0) == qlonglong(10250) && r.value(1) == qlonglong(51);
    });
    ASSERT_NE(discounted, details.end());
    EXPECT_EQ(discounted->value(2), QStringLiteral("42.4000")); // currency, exact
    EXPECT_EQ(discounted->value(4).typeId(), QMetaType::Float);
    EXPECT_EQ(discounted->value(4).toFloat(), 0.15f); // single, the stored bits

    const QList<QVariantList> products = rowsOf(*file, QStringLiteral("Products"));
    int discontinued = 0;
    for (const QVariantList &p : products)
        discontinued += p.value(9).toBool() ? 1 : 0;
    EXPECT_EQ(products.value(0).value(9).typeId(), QMetaType::Bool);
    EXPECT_GT(discontinued, 0);
    EXPECT_LT(discontinued, products.size());

    const QList<QVariantList> employees = rowsOf(*file, QStringLiteral("Employees"));
    ASSERT_FALSE(employees.isEmpty());
    EXPECT_EQ(employees[0].value(5), utc(1948, 12, 8));
    EXPECT_TRUE(employees[0].value(15).toString().startsWith(QStringLiteral("Education includes a BA in psychology")));
    EXPECT_GT(employees[0].value(15).toString().size(), 150); // a memo, whole
    EXPECT_FALSE(employees[0].value(14).isValid());           // OLE pictures are not read

    EXPECT_FALSE(JetFile::open(sample("README.md"), &error));

    // The copy the reader process writes gives back every value as the reader gave it:
    // singles, dates, memos, nulls, booleans, decimals.
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("copia.db"));
    ASSERT_TRUE(JetCopy::write(*file, {QStringLiteral("employees"), QStringLiteral("Products")}, path, {}, &error))
        << qPrintable(error);
    std::unique_ptr<JetCopy> copy = JetCopy::open(path, &error);
    ASSERT_TRUE(copy) << qPrintable(error);
    EXPECT_EQ(copy->tables(), file->tables());
    for (const char *table : {"Employees", "Products"}) {
        const QString name = QString::fromLatin1(table);
        EXPECT_EQ(copy->columns(name)->size(), file->columns(name)->size());
        EXPECT_EQ(copy->rowCount(name), file->rowCount(name));
        QList<QVariantList> copied;
        ASSERT_TRUE(copy->read(name, [&copied](const QVariantList &row) {
            copied << row;
            return true;
        }));
        const QList<QVariantList> original = rowsOf(*file, name);
        ASSERT_EQ(copied.size(), original.size()) << table;
        for (qsizetype r = 0; r < original.size(); ++r)
            for (qsizetype c = 0; c < original[r].size(); ++c) {
                EXPECT_EQ(copied[r][c].typeId(), original[r][c].typeId()) << table << r << " " << c;
                EXPECT_EQ(copied[r][c], original[r][c]) << table << r << " " << c;
            }
    }
    EXPECT_FALSE(copy->columns(QStringLiteral("Orders"))); // listed, not copied
}

TEST(JetImport, ValuesBecomeWhatVelkColumnsKeep)
{
    const struct {
        QVariant value;
        const char *table, *column;
        QVariant expected;
        bool ok;
    } cases[] = {
        {2.3f, "rilievi", "valore", 2.3, true},            // a single as the decimal it stood for
        {0.1f, "clienti", "last_inr", 0.1, true},
        {2.2999999523162842, "rilievi", "valore", 2.2999999523162842, true}, // a double as stored
        {utc(2026, 2, 2, 10, 30), "rilievi", "data", QStringLiteral("2026-02-02"), true},
        {utc(1899, 12, 30), "clienti", "nascita", QStringLiteral("1899-12-30"), true},
        {QStringLiteral("05/01/2026"), "rilievi", "data", QStringLiteral("2026-01-05"), true},
        {QStringLiteral("ieri"), "rilievi", "data", QVariant(QMetaType(QMetaType::QString)), false},
        {true, "clienti", "ace", qlonglong(1), true},
        {QStringLiteral("-1"), "clienti", "status", qlonglong(1), true},
        {qlonglong(28), "rilievi", "intervallo", qlonglong(28), true},
        {28.5, "rilievi", "intervallo", QVariant(QMetaType(QMetaType::LongLong)), false},
        {QStringLiteral("2,5"), "clienti", "target", 2.5, true},
        {QVariant(), "clienti", "min", QVariant(QMetaType(QMetaType::Double)), true},
        {QStringLiteral("Però € àèìòù"), "clienti", "commenti", QStringLiteral("Però € àèìòù"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1.%2 %3").arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column), c.value.toString())));
        QVariant out;
        EXPECT_EQ(JetImport::convert(c.value, QString::fromLatin1(c.table), QString::fromLatin1(c.column), &out), c.ok);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out.isNull(), c.expected.isNull());
    }
}

TEST(JetImport, AnOldArchiveComesIntoAnEmptyOneAsItIsWithAReport)
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("arc2003.db"));
    QString error;
    const auto report = JetImport::importArchive(oldArchive(), QStringLiteral("arc2003.mdb"), target, false, {}, &error);
    ASSERT_TRUE(report) << qPrintable(error);
    auto archive = ArchiveDb::open(target);
    ASSERT_TRUE(archive);

    const QVariantList rossi = row(*archive, QStringLiteral("SELECT cognome, nome, nascita, ace, status, min, target, "
                                                            "max, res_num_2, last_check, last_inr, referto, "
                                                            "completo_fold FROM clienti WHERE id = ?"),
                                   {QStringLiteral("RSSMRA40A01H501U")});
    EXPECT_EQ(rossi, (QVariantList{QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("1940-01-01"), 0,
                                   1, 2.0, 2.5, 3.0, 72.35, QStringLiteral("2026-02-02"), 2.3,
                                   oldArchive().list[0].rows[0][13], QStringLiteral("rossi mario")}));
    EXPECT_TRUE(row(*archive, QStringLiteral("SELECT res_nun_3 FROM clienti")).value(0).isNull());
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT COUNT(*) FROM clienti")).value(0), 2);
    // The readings keep their numbers, so the latest entered stays the latest.
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT codice, data, valore, dose_new, next_check, intervallo, res_log_1, "
                                           "res_num_1, res_txt_1 FROM rilievi WHERE codice = 40")),
              (QVariantList{40, QStringLiteral("2026-02-02"), 2.3, 30.0, QStringLiteral("2026-03-02"), 28, 1, -1.25,
                            QStringLiteral("A|B|A|B|A|B|C")}));
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT COUNT(*), MIN(codice) FROM rilievi")), (QVariantList{2, 17}));
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT rowid, data_evento, descr_breve FROM eventi")),
              (QVariantList{3, QStringLiteral("2025-11-30"), QStringLiteral("epistassi")}));

    const QString text = report->text();
    for (const char *line :
         {"Importazione dell'archivio Jet arc2003.mdb", "clienti: righe lette 4, importate 2",
          "  righe scartate (con id ripetuto): 1", "  righe scartate (senza id): 1",
          "  colonne del file non usate da Velk: fax", "rilievi: righe lette 3, importate 2",
          "eventi: righe lette 1, importate 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  colonne assenti nel file (lasciate vuote): mille_import, sesso")))
        << qPrintable(text);
    // Nothing is left beside the archive but its companion lock file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("arc2003.db"), QStringLiteral("arc2003.db-velk")}));
}

TEST(JetImport, AnArchiveWithPatientsIsJoinedOnlyWhenAsked)
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("arc2003.db"));
    {
        auto archive = ArchiveDb::create(target);
        ASSERT_TRUE(addPatient(*archive, {QStringLiteral("RSSMRA40A01H501U"), QStringLiteral("Rossi"),
                                          QStringLiteral("Mario")}));
        ASSERT_TRUE(archive->database().exec(QStringLiteral("UPDATE clienti SET last_check = '2026-01-10'")));
        ASSERT_TRUE(addReading(*archive, QStringLiteral("RSSMRA40A01H501U"), QDate(2026, 1, 5), 1.8, 30));
    }
    QString error;
    EXPECT_FALSE(JetImport::importArchive(oldArchive(), QStringLiteral("arc2003.mdb"), target, false, {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("l'archivio di Velk contiene già pazienti")));
    EXPECT_EQ(JetImport::rowsIn(target), 2);

    const auto report = JetImport::importArchive(oldArchive(), QStringLiteral("arc2003.mdb"), target, true, {}, &error);
    ASSERT_TRUE(report) << qPrintable(error);
    EXPECT_TRUE(report->merged);
    EXPECT_EQ(report->mergeCounts.patientsToLocal, 1);
    EXPECT_EQ(report->mergeCounts.patientsUpdatedLocal, 1); // the file's last_check is later
    EXPECT_EQ(report->mergeCounts.readingsToLocal, 1);      // 5 January is there already
    EXPECT_EQ(report->mergeCounts.eventsToLocal, 1);
    auto archive = ArchiveDb::open(target);
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT last_check, last_inr FROM clienti WHERE id = ?"),
                  {QStringLiteral("RSSMRA40A01H501U")}),
              (QVariantList{QStringLiteral("2026-02-02"), 2.3}));
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT COUNT(*) FROM rilievi")).value(0), 2);
    EXPECT_TRUE(report->text().contains(
        QStringLiteral("Unione con i dati già presenti: 1 pazienti aggiunti, 1 aggiornati, 1 rilievi aggiunti, "
                       "1 eventi aggiunti")));
}

TEST(JetImport, TheServiceFileBringsThePracticeSettings)
{
    JetRows j;
    // The key of the configuration records under a name of its own.
    j.list << JetRows::Table{QStringLiteral("messaggi"),
                             {{QStringLiteral("chiave"), T::Integer},
                              {QStringLiteral("switch"), T::Boolean},
                              {QStringLiteral("testo"), T::Text},
                              {QStringLiteral("descrizione"), T::Memo}},
                             {{qlonglong(4), true, QStringLiteral("Ambulatorio dott. Rossi"), QVariant()},
                              {qlonglong(11), false, QStringLiteral("35"), QVariant()},
                              {qlonglong(2), true, QStringLiteral("\\\\server\\HP LaserJet"), QVariant()},
                              {qlonglong(45), true, QStringLiteral("\\\\server\\velk\\arc2003.mdb"), QVariant()}}};
    j.list << JetRows::Table{QStringLiteral("patologie"),
                             {{QStringLiteral("id"), T::Integer},
                              {QStringLiteral("patologia"), T::Text},
                              {QStringLiteral("commento"), T::Memo},
                              {QStringLiteral("min"), T::Single},
                              {QStringLiteral("target"), T::Single},
                              {QStringLiteral("max"), T::Single}},
                             {{qlonglong(1), QStringLiteral("FA non valvolare"), QStringLiteral("linee guida"), 2.0f,
                               2.5f, 3.0f},
                              {qlonglong(2), QStringLiteral("protesi meccanica mitralica"), QVariant(), 2.5f, 3.0f,
                               3.5f}}};
    JetRows::Table model{QStringLiteral("modello"), {{QStringLiteral("id"), T::Integer}}, {}};
    for (const char *c : {"x", "y"})
        for (int i = 0; i < 6; ++i)
            model.columns << JetColumn{QString::fromLatin1(c) + QString::number(i), T::Single};
    QVariantList curve{qlonglong(2)};
    for (int i = 0; i < 12; ++i)
        curve << float(i) * 0.1f;
    model.rows << curve;
    j.list << model;

    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    const ConfigRecord printer = service->record(2);
    const ConfigRecord remote = service->record(45);
    JetImport::Report report;
    QString error;
    ASSERT_TRUE(JetImport::readService(j, *service, report, {}, &error)) << qPrintable(error);
    EXPECT_EQ(service->record(4).testo, QStringLiteral("Ambulatorio dott. Rossi"));
    EXPECT_TRUE(service->record(4).switchOn);
    EXPECT_EQ(service->record(11).testo, QStringLiteral("35"));
    EXPECT_EQ(service->record(2).testo, printer.testo);
    EXPECT_EQ(service->record(45).testo, remote.testo);
    EXPECT_EQ(service->record(45).switchOn, remote.switchOn);
    EXPECT_EQ(service->database().scalar(QStringLiteral("SELECT COUNT(*) FROM patologie")).toInt(), 2);
    EXPECT_EQ(service->database().scalar(QStringLiteral("SELECT max FROM patologie WHERE id = 2")).toDouble(), 3.5);
    EXPECT_EQ(service->database().scalar(QStringLiteral("SELECT y5 FROM modello WHERE numero = 2")).toDouble(), 1.1);
    EXPECT_TRUE(report.text().contains(
        QStringLiteral("messaggi: righe lette 4, importate 2\n"
                       "  righe scartate (riguardano il vecchio computer: logo, stampante, archivio remoto): 2")))
        << qPrintable(report.text());
}

TEST(JetImport, TheCommandRefusesWhatIsNotAnArchiveAndBadArguments)
{
    TempFolder folder;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    EXPECT_EQ(runImportMdbCommand({}, out, err), 2);
    EXPECT_EQ(runImportMdbCommand({QStringLiteral("--home"), folder.path(), sample("nwind.mdb")}, out, err), 1);
    err.flush();
    EXPECT_TRUE(errText.contains(QStringLiteral("il file non contiene la tabella clienti"))) << qPrintable(errText);
    EXPECT_EQ(runImportMdbCommand({QStringLiteral("--home"), folder.path(), sample("README.md")}, out, err), 1);
    err.flush();
    EXPECT_TRUE(errText.contains(QStringLiteral("non è un archivio Jet"))) << qPrintable(errText);
    // Nothing is left half made: Velk's next start finds the folder as it was.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("arc2003.db"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("service.db"))));
}
