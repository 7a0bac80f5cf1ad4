#include "MillewinDemo.h"

#include "Database.h"
#include "ItalianNames.h"
#include "MillewinSchema.h"
#include "TaxCode.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>

namespace {

struct Doctor {
    const char *userid;
    const char *name;
};
const Doctor kDoctors[] = {
    {"MED01", "BIANCHI GIOVANNI"}, {"MED02", "FERRARI ANNA"}, {"MED03", "ESPOSITO LUCA"}};

const char *const kIndications[] = {"FIBRILLAZIONE ATRIALE NON VALVOLARE",
                                    "TROMBOSI VENOSA PROFONDA",
                                    "PROTESI VALVOLARE MECCANICA MITRALICA",
                                    "EMBOLIA POLMONARE",
                                    "FLUTTER ATRIALE",
                                    "PROTESI VALVOLARE MECCANICA AORTICA"};
const char *const kOtherProblems[] = {"IPERTENSIONE ARTERIOSA", "DIABETE MELLITO TIPO 2",
                                      "IPERCOLESTEROLEMIA",     "BRONCOPNEUMOPATIA CRONICA OSTRUTTIVA",
                                      "GASTRITE CRONICA",       "ARTROSI",
                                      "IPOTIROIDISMO",          "INSUFFICIENZA RENALE CRONICA"};

struct Exam {
    const char *rowid, *descr, *origin, *nt, *cost, *euro, *kind;
    int age; ///< days since the row was last changed
};
// The INR is reported with the prothrombin time under the same national code; the
// prothrombin-time row is the one changed last.
const Exam kCatalogue[] = {
    {" 961", "TEMPO DI PROTROMBINA (PT)", "catalogo_veneto", "90.75.4", "2.85", "2,85", "LAB", 30},
    {"2631", "INR", "catalogo_veneto", "90.75.4", "0.0", "0,00", "LAB", 400},
    {"2632", "TEMPO DI TROMBOPLASTINA PARZIALE (PTT)", "catalogo_veneto", "90.76.1", "2.85", "2,85", "LAB",
     400},
    {"1120", "EMOCROMO: HB, GR, GB, HCT, PLT, IND. DERIV., F. L.", "catalogo_veneto", "90.62.2", "3.17",
     "3,17", "LAB", 400},
    {"1135", "FIBRINOGENO FUNZIONALE", "catalogo_veneto", "90.65.1", "2.19", "2,19", "LAB", 400},
    {"1210", "GLUCOSIO", "catalogo_veneto", "90.27.1", "1.17", "1,17", "LAB", 400},
    {"1188", "CREATININA", "catalogo_veneto", "90.16.3", "1.13", "1,13", "LAB", 400},
    {"1300", "TRANSAMINASI (ALT) (GPT)", "catalogo_veneto", "90.04.5", "1.04", "1,04", "LAB", 400},
    {"3001", "ECOGRAFIA DELL'ADDOME COMPLETO", "catalogo_veneto", "88.76.1", "60.43", "60,43", "STR", 400},
};

struct Product {
    const char *code, *atc, *alter, *active, *mono, *descr, *note, *cls;
    double euro;
    const char *prescriv;
};
const Product kProducts[] = {
    {"025960", "B01AB05", "ENOXAPARINA SODICA", "ENOXAPARINA SODICA", "M0001",
     "CLEXANE 4000 UI AXA 6 SIRINGHE 0,4 ML", "NOTA 1", "A", 28.70, "RR"},
    {"025961", "B01AB05", "ENOXAPARINA SODICA", "ENOXAPARINA SODICA", "M0001",
     "CLEXANE 6000 UI AXA 10 SIRINGHE 0,6 ML", "", "A", 59.21, "RR"},
    {"026200", "B01AB06", "NADROPARINA CALCICA", "NADROPARINA CALCICA", "M0002",
     "FRAXIPARINA 3800 UI AXA 6 SIRINGHE 0,4 ML", "", "A", 22.40, "RR"},
    {"027300", "B01AB04", "DALTEPARINA SODICA", "DALTEPARINA SODICA", "M0003",
     "FRAGMIN 5000 UI AXA 10 SIRINGHE", "", "A", 41.10, "RR"},
    {"028100", "B01AB07", "PARNAPARINA SODICA", "PARNAPARINA SODICA", "M0004",
     "FLUXUM 3200 UI AXA 6 SIRINGHE 0,3 ML", "", "A", 19.90, "RR"},
    {"028900", "B01AB12", "BEMIPARINA SODICA", "BEMIPARINA SODICA", "M0005",
     "IVOR 2500 UI AXA 10 SIRINGHE 0,2 ML", "", "A", 25.60, "RR"},
    {"029400", "B01AB01", "EPARINA SODICA", "EPARINA SODICA", "M0006",
     "EPARINA SODICA 5000 UI/ML 10 FIALE 1 ML", "", "C", 12.30, "RR"},
    {"029401", "B01AB01", "EPARINA CALCICA", "EPARINA CALCICA", "M0007",
     "EPARINA CALCICA 12500 UI 10 SIRINGHE 0,5 ML", "", "A", 16.80, "RR"},
    {"030100", "B01AA03", "WARFARIN SODICO", "WARFARIN SODICO", "M0010", "COUMADIN 5 MG 30 COMPRESSE", "",
     "A", 3.69, "RR"},
    {"030200", "B01AA07", "ACENOCUMAROLO", "ACENOCUMAROLO", "M0011", "SINTROM 4 MG 20 COMPRESSE", "", "A",
     3.17, "RR"},
};

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

namespace MillewinDemo {

QList<DemoUser> users()
{
    return {{QStringLiteral("AMMINISTRATORE"), QStringLiteral("ADMIN")},
            {QStringLiteral("BIANCHI GIOVANNI"), QStringLiteral("BIANCHI1")},
            {QStringLiteral("FERRARI ANNA"), QStringLiteral("FERRARI2")},
            {QStringLiteral("ESPOSITO LUCA"), QStringLiteral("ESPOSITO3")},
            {QStringLiteral("SEGRETERIA"), QStringLiteral("SEGRE'TERIA")}};
}

bool createSchema(Database &db, QString *error)
{
    if (db.hasTable(QStringLiteral("pazienti"))) {
        if (error)
            *error = QStringLiteral("il database contiene già le tabelle di Millewin");
        return false;
    }
    for (const QString &statement : MillewinSchema::statements())
        if (!db.exec(statement, {}, error))
            return false;
    return true;
}

bool fill(Database &db, const Options &o, QString *error)
{
    QRandomGenerator rng(o.seed);
    auto pick = [&rng](int n) { return int(rng.bounded(n)); };
    const QDateTime now(o.today, QTime(8, 30));
    QSqlDatabase sql = db.db();
    sql.transaction();
    auto run = [&](const char *statement, const QVariantList &values) {
        return db.exec(QString::fromLatin1(statement), values, error);
    };

    for (const Doctor &d : kDoctors)
        if (!run("INSERT INTO ut_story (userid, nomeuser) VALUES (?, ?)",
                 {QLatin1String(d.userid), QString(QStringLiteral("Dott. ") + QLatin1String(d.name))}))
            return false;
    int minutes = 0;
    for (const DemoUser &u : users()) {
        if (!run("INSERT INTO users (nomepass, parola, time_accesso) VALUES (?, ?, ?)",
                 {u.name, u.password, stamp(now.addSecs(-60 * (minutes += 90)))}))
            return false;
    }

    for (const Exam &e : kCatalogue)
        if (!run("INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code, acc_costo, acc_euro, "
                 "acc_tipo, "
                 "data_upd) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {QLatin1String(e.rowid), QLatin1String(e.descr), QLatin1String(e.origin),
                  QLatin1String(e.nt), QLatin1String(e.cost), QLatin1String(e.euro), QLatin1String(e.kind),
                  stamp(now.addDays(-e.age))}))
            return false;
    for (const Product &p : kProducts) {
        if (!run("INSERT INTO mn_v_prodotti (codice_prodotto, codice_atc, descr_alter, co_attivo, cod_mono, "
                 "descrizione) VALUES (?, ?, ?, ?, ?, ?)",
                 {QLatin1String(p.code), QLatin1String(p.atc), QLatin1String(p.alter),
                  QLatin1String(p.active), QLatin1String(p.mono), QLatin1String(p.descr)}) ||
            !run("INSERT INTO mn_prodotti_fast (codice_prodotto, note_ssn, classe, euro_pz1, prescriv) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {QLatin1String(p.code), QLatin1String(p.note), QLatin1String(p.cls), p.euro,
                  QLatin1String(p.prescriv)}))
            return false;
    }

    const auto &towns = ItalianNames::towns();
    const auto &streets = ItalianNames::streets();
    const auto &surnames = ItalianNames::surnames();
    for (int i = 1; i <= o.patients; ++i) {
        const bool female = rng.bounded(2) == 1;
        // Surnames drawn towards the frequent ones, so that a search finds several.
        const QString surname = surnames[pick(qMin<int>(int(surnames.size()), 40 + i / 4))];
        const QString name = female
                                 ? ItalianNames::femaleNames()[pick(int(ItalianNames::femaleNames().size()))]
                                 : ItalianNames::maleNames()[pick(int(ItalianNames::maleNames().size()))];
        const QDate birth = QDate(1930, 1, 1).addDays(pick(365 * 60));
        const ItalianNames::Town &town = towns[pick(int(towns.size()))];
        const QString code = QStringLiteral("MW%1").arg(i, 20, 10, QLatin1Char('0'));
        const Doctor &doctor = kDoctors[pick(3)];
        const QString taxCode = TaxCode::compose(surname, name, birth, female, QLatin1String(town.code));
        if (!run("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid, codice_fiscale) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {code, surname, name, female ? QStringLiteral("F") : QStringLiteral("M"), iso(birth),
                  QLatin1String(doctor.userid), taxCode}))
            return false;
        // A few left the doctor's list, a few are leaving at a date still to come.
        QVariant revoked;
        const int r = pick(100);
        if (r < 6)
            revoked = iso(o.today.addDays(-1 - pick(700)));
        else if (r < 8)
            revoked = iso(o.today.addDays(1 + pick(90)));
        const QString mail = (name.section(QLatin1Char(' '), 0, 0) + QLatin1Char('.') +
                              QString(surname).remove(QLatin1Char('\'')).remove(QLatin1Char(' ')))
                                 .toLower() +
                             QStringLiteral("@esempio.it");
        if (!run("INSERT INTO nos_002 (codice, userid, pa_drevoca, pa_ind, resid_civico, pa_cit, pa_pro, "
                 "pa_cap, "
                 "pa_tel, email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {code, QLatin1String(doctor.userid), revoked, streets[pick(int(streets.size()))],
                  QString::number(1 + pick(150)), QLatin1String(town.name), QLatin1String(town.province),
                  QLatin1String(town.cap), QStringLiteral("0%1").arg(100000000 + pick(899999999)),
                  pick(3) == 0 ? QString() : QString(mail)}))
            return false;

        // Problems: most patients are on anticoagulants for one of the indications.
        const bool anticoagulated = pick(100) < 70;
        int problem = 0;
        auto addProblem = [&](const QString &title, const char *status, int daysAgo) {
            const QDate opened = o.today.addDays(-daysAgo);
            const QDateTime updated(opened.addDays(pick(qMax(1, daysAgo))), QTime(9 + pick(9), pick(60)));
            return run("INSERT INTO cart_pazpbl (codice, pb_code, nome_pbl, pb_status, data_open, data_upd, "
                       "time_last) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {code, QStringLiteral("PB%1").arg(++problem, 4, 10, QLatin1Char('0')), title,
                        QLatin1String(status), iso(opened), stamp(updated), stamp(updated)});
        };
        if (anticoagulated && !addProblem(QLatin1String(kIndications[pick(6)]), "A", 200 + pick(2500)))
            return false;
        const int others = pick(4);
        for (int k = 0; k < others; ++k)
            if (!addProblem(QLatin1String(kOtherProblems[pick(8)]), pick(4) == 0 ? "C" : "A",
                            30 + pick(4000)))
                return false;
        // Now and then a problem without a name, which no list shows.
        if (pick(20) == 0 && !addProblem(QString(), "A", 100))
            return false;
        // An indication that is over: a closed problem.
        if (!anticoagulated && pick(5) == 0 &&
            !addProblem(QLatin1String(kIndications[1]), "C", 900 + pick(900)))
            return false;

        if (!anticoagulated)
            continue;
        // INR results every two to six weeks, written with a decimal point; now and then
        // an empty or zero value, or two on the same day.
        QDate day = o.today.addDays(-7 - pick(60));
        const int results = 4 + pick(30);
        for (int k = 0; k < results; ++k) {
            QString value = QString::number((150 + pick(280)) / 100.0, 'f', 2);
            if (value.endsWith(QLatin1Char('0')))
                value.chop(1);
            const int odd = pick(40);
            if (odd == 0)
                value = QString();
            else if (odd == 1)
                value = QStringLiteral("0");
            const int repeats = pick(25) == 0 ? 2 : 1;
            for (int rep = 0; rep < repeats; ++rep) {
                const QDateTime at(day, QTime(8 + pick(4), pick(60)));
                if (!run(
                        "INSERT INTO cart_accert (codice, data_open, data_upd, time_last, ora, userid, "
                        "pb_code, "
                        "ur_pb_id, ac_des, ac_val, ac_mem, ac_code, rowid, ac_tipo, ac_out, ac_prezzo, euro, "
                        "ac_nt_code, ac_norma, ac_prn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, "
                        "?, ?)",
                        {code,
                         iso(day),
                         stamp(at),
                         stamp(at),
                         at.toString(QStringLiteral("HH:mm")),
                         QLatin1String(doctor.userid),
                         QStringLiteral("PB0001"),
                         QStringLiteral("PB0001"),
                         QStringLiteral("INR"),
                         value,
                         QString(),
                         QStringLiteral("2631"),
                         QStringLiteral("R%1").arg(i * 100 + k * 2 + rep, 6, 10, QLatin1Char('0')),
                         QStringLiteral("LAB"),
                         QStringLiteral("0"),
                         QStringLiteral("0.0"),
                         QStringLiteral("0.0"),
                         QStringLiteral("90.75.4"),
                         QStringLiteral("(2,0 - 3,0)"),
                         QStringLiteral("N")}))
                    return false;
            }
            // Another exam on some of the same days, which the INR list leaves out.
            if (pick(6) == 0 &&
                !run("INSERT INTO cart_accert (codice, data_open, ac_des, ac_val, ac_nt_code, rowid) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {code, iso(day), QStringLiteral("EMOCROMO"), QStringLiteral("13.5"),
                      QStringLiteral("90.62.2"),
                      QStringLiteral("E%1").arg(i * 100 + k, 6, 10, QLatin1Char('0'))}))
                return false;
            day = day.addDays(-(14 + pick(29)));
        }
    }
    if (!sql.commit()) {
        if (error)
            *error = QStringLiteral("impossibile salvare i dati dimostrativi");
        return false;
    }
    return true;
}

} // namespace MillewinDemo
