#include "ArchiveGenerator.h"

#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "BatchInsert.h"
#include "CalcDialogs.h"
#include "CalcState.h"
#include "Clock.h"
#include "Database.h"
#include "DistributionTables.h"
#include "DoseEngine.h"
#include "DoseModel.h"
#include "DoseRounding.h"
#include "EngineConfig.h"
#include "ItalianNames.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "TaxCode.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <cmath>

namespace {

// Patients written per transaction.
constexpr int kPatientsPerCommit = 500;

class Random {
public:
    explicit Random(quint32 seed) : m_generator(seed) {}
    int below(int n) { return int(m_generator.bounded(quint32(n))); }
    int between(int low, int high) { return low + below(high - low + 1); }
    double real() { return m_generator.generateDouble(); }
    bool chance(double p) { return real() < p; }
    double normal(double mean, double sd)
    {
        // Box-Muller; the second value is thrown away so that every draw takes two numbers.
        const double u = 1.0 - real();
        const double v = real();
        return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
    }
    // Index into a list whose earlier entries are more frequent (Zipf-like).
    int frequent(int n)
    {
        const double x = std::pow(real(), 1.3);
        return qMin(n - 1, int(x * n));
    }
    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list.at(below(int(list.size())));
    }

private:
    QRandomGenerator m_generator;
};

// Every question of a calculation answered as a doctor going on would: Yes to the
// missing previous INR or age, quarters allowed; messages are not kept.
class GoingOnPrompter : public Prompter {
public:
    PromptAnswer ask(const PromptMessage &message) override
    {
        return message.buttons == PromptButtons::Ok || message.buttons == PromptButtons::OkCancel
                   ? PromptAnswer::Ok
                   : PromptAnswer::Yes;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QDate> chooseDate(const QDate &, const QString &) override { return {}; }
    std::optional<QString> chooseFile(const QString &, const QString &, bool, const QString &) override
    {
        return {};
    }
};

// The distribution tables do not change while an archive is made: each row is read once.
class RememberedTables : public DistributionTableSource {
public:
    explicit RememberedTables(DistributionTableSource &source) : m_source(source) {}
    std::optional<DistributionRow> firstAtLeast(const QString &table, double dose) override
    {
        const QString key = table + QLatin1Char('|') + QString::number(dose, 'g', 17);
        auto found = m_rows.constFind(key);
        if (found == m_rows.constEnd())
            found = m_rows.insert(key, m_source.firstAtLeast(table, dose));
        return *found;
    }

private:
    DistributionTableSource &m_source;
    QHash<QString, std::optional<DistributionRow>> m_rows;
};

QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

QVariant nullNumber()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// A value as the archive keeps a single-precision figure typed by the doctor.
double decimal(float value)
{
    return QString::number(double(value), 'g', 7).toDouble();
}

const QStringList kPatientColumns = {
    QStringLiteral("id"),        QStringLiteral("cognome"),    QStringLiteral("nome"),
    QStringLiteral("mille_import"), QStringLiteral("completo"), QStringLiteral("nascita"),
    QStringLiteral("sesso"),     QStringLiteral("indirizzo"),  QStringLiteral("cap"),
    QStringLiteral("comune"),    QStringLiteral("provincia"),  QStringLiteral("telefono"),
    QStringLiteral("cellulare"), QStringLiteral("email"),      QStringLiteral("diagnosi"),
    QStringLiteral("data_avvio"), QStringLiteral("min"),       QStringLiteral("target"),
    QStringLiteral("max"),       QStringLiteral("ace"),        QStringLiteral("res_log_1"),
    QStringLiteral("res_log_2"), QStringLiteral("res_log_3"),  QStringLiteral("status"),
    QStringLiteral("res_txt_1"), QStringLiteral("res_edit_1"), QStringLiteral("res_num_2"),
    QStringLiteral("res_nun_3"), QStringLiteral("last_check"), QStringLiteral("last_inr")};

const QStringList kReadingColumns = {
    QStringLiteral("id"),         QStringLiteral("data"),       QStringLiteral("valore"),
    QStringLiteral("dose_pre"),   QStringLiteral("dose_new"),   QStringLiteral("next_check"),
    QStringLiteral("intervallo"), QStringLiteral("res_log_1"),  QStringLiteral("res_num_1")};

const QStringList kEventColumns = {QStringLiteral("id_cliente"),  QStringLiteral("data_evento"),
                                   QStringLiteral("tipo_evento"), QStringLiteral("descr_breve"),
                                   QStringLiteral("event_descr"), QStringLiteral("status")};

struct EventKind {
    const char *code;
    const char *brief;
    const char *text;
    int weight;
};

const EventKind kEvents[] = {
    {"EMO", "EVENTO EMORRAGICO", "epistassi ripetute, INR elevato", 30},
    {"ISC", "EVENTO ISCHEMICO", "attacco ischemico transitorio", 15},
    {"NDR", "INTRODUZIONE NUOVO FARMACO", "avviato antibiotico (amoxicillina)", 25},
    {"SDR", "SOSPENSIONE FARMACO", "sospeso amiodarone", 15},
    {"IND", "EFFETTO INDESIDERATO TERAPIA", "ecchimosi diffuse", 10},
    {"ALT", "EVENTO NON SPECIFICATO", "ricovero per intervento programmato", 5}};

// Everything one patient contributes, before it is written.
struct Patient {
    QString id;
    QVariantList row;
    QList<QVariantList> readings;
    QList<QVariantList> events;
};

class Maker {
public:
    Maker(const ServiceDb &service, const QString &doctorCode, const GeneratorOptions &options,
          const QSqlDatabase &archive)
        : m_db(archive), m_random(options.seed), m_options(options), m_config(EngineConfig::fromServiceDb(service)),
          m_sqlTables(service.db()), m_tables(m_sqlTables), m_clock(options.today),
          m_engine(m_state, m_model, m_config,
                   EngineServices{&m_prompter, &m_tables, &m_clock, nullptr, nullptr}, m_dialogs.all())
    {
        m_indications = IndicationStore(service.db()).all();
        m_modelLoaded = m_model.carica_modello(service.db(), &m_modelError);
        m_doctorCodes << doctorCode;
        // Two more doctors of the group practice, the same for a given seed.
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        for (int d = 0; d < 2; ++d) {
            QString code;
            for (int i = 0; i < 8; ++i)
                code += QLatin1Char(alphabet[m_random.below(int(sizeof(alphabet) - 1))]);
            m_doctorCodes << code;
        }
    }

    bool ready(QString *error) const
    {
        if (!m_modelLoaded) {
            if (error)
                *error = m_modelError;
            return false;
        }
        if (m_indications.isEmpty()) {
            if (error)
                *error = QStringLiteral("la tabella patologie è vuota");
            return false;
        }
        return true;
    }

    Patient next();

private:
    QString uniqueTaxCode(const QString &surname, const QString &name, const QDate &birth, bool female,
                          const QString &town);
    const Indication &indication();
    void addReadings(Patient &p, const Indication &ind, bool acenocoumarol, bool noQuarters, bool fourMgOnly,
                     bool alwaysAvailable, const QDate &birth, const QDate &start, const QDate &end,
                     QDate *lastDate, double *lastInr);

    QSqlDatabase m_db;
    Random m_random;
    GeneratorOptions m_options;
    QList<Indication> m_indications;
    QStringList m_doctorCodes;
    QSet<QString> m_taxCodes;
    EngineConfig m_config;
    DoseModel m_model;
    bool m_modelLoaded = false;
    QString m_modelError;
    SqlDistributionTables m_sqlTables;
    RememberedTables m_tables;
    FixedClock m_clock;
    GoingOnPrompter m_prompter;
    AcceptingDialogs m_dialogs;
    CalcState m_state;
    DoseEngine m_engine;
};

QString Maker::uniqueTaxCode(const QString &surname, const QString &name, const QDate &birth, bool female,
                             const QString &town)
{
    for (int variant = 0;; ++variant) {
        const QString code = TaxCode::compose(surname, name, birth, female, town, variant);
        if (variant >= 7 || !m_taxCodes.contains(code)) {
            m_taxCodes.insert(code);
            return code;
        }
    }
}

const Indication &Maker::indication()
{
    // Most patients have atrial fibrillation, then venous thromboembolism, then valves.
    const double x = m_random.real();
    if (x < 0.68)
        return m_indications.at(0);
    if (x < 0.80 && m_indications.size() > 1)
        return m_indications.at(1);
    if (x < 0.86 && m_indications.size() > 2)
        return m_indications.at(2);
    return m_indications.at(m_random.below(int(m_indications.size())));
}

Patient Maker::next()
{
    Random &r = m_random;
    const QDate today = m_options.today;
    const bool female = r.chance(0.47);
    const QString surname = ItalianNames::surnames().at(r.frequent(int(ItalianNames::surnames().size())));
    const QString name = female ? r.pick(ItalianNames::femaleNames()) : r.pick(ItalianNames::maleNames());
    const ItalianNames::Town &town = ItalianNames::towns().at(r.frequent(int(ItalianNames::towns().size())));

    // The therapy started up to `years` ago, at an age of about 72.
    const int span = qMax(30, m_options.years * 365);
    const QDate start = today.addDays(-r.between(14, span));
    const int ageAtStart = qBound(25, int(std::lround(r.normal(72, 10))), 96);
    const QDate birth = start.addYears(-ageAtStart).addDays(-r.below(365));
    const bool inactive = r.chance(0.08);
    const QDate end = inactive ? start.addDays(qint64(double(start.daysTo(today)) * (0.2 + 0.7 * r.real())))
                               : today;

    const Indication &ind = indication();
    const bool acenocoumarol = r.chance(0.2);
    const bool noQuarters = !acenocoumarol && r.chance(0.1);
    const bool fourMgOnly = acenocoumarol && r.chance(0.4);
    const bool alwaysAvailable = r.chance(0.05);

    Patient p;
    p.id = uniqueTaxCode(surname, name, birth, female, QString::fromLatin1(town.code));
    QDate lastDate;
    double lastInr = 0;
    addReadings(p, ind, acenocoumarol, noQuarters, fourMgOnly, alwaysAvailable, birth, start, end, &lastDate,
                &lastInr);

    const double codeDraw = r.real();
    const QVariant doctor = codeDraw < 0.7    ? QVariant(m_doctorCodes.at(0))
                            : codeDraw < 0.9 ? QVariant(m_doctorCodes.at(1 + r.below(2)))
                                             : nullText();
    const QString phone = QStringLiteral("0%1").arg(r.between(10000000, 99999999));
    const QVariant mobile =
        r.chance(0.7) ? QVariant(QStringLiteral("3%1").arg(r.between(200000000, 499999999))) : nullText();
    const QVariant email = r.chance(0.2) ? QVariant(QStringLiteral("%1.%2@esempio.it")
                                                        .arg(name.toLower(), QString::number(r.below(1000))))
                                         : nullText();
    const bool measured = r.chance(0.6);
    const double height = female ? r.normal(160, 7) : r.normal(173, 7);
    const double weight = height - 100 + r.normal(-5, 12);
    p.row = {p.id,
             surname,
             name,
             false,
             QString(surname.trimmed() + QLatin1Char(' ') + name.trimmed()),
             birth,
             female ? QStringLiteral("F") : QStringLiteral("M"),
             QStringLiteral("%1 %2").arg(r.pick(ItalianNames::streets())).arg(r.between(1, 180)),
             QString::fromLatin1(town.cap),
             QString::fromLatin1(town.name),
             QString::fromLatin1(town.province),
             phone,
             mobile,
             email,
             ind.patologia,
             start,
             decimal(float(ind.min)),
             decimal(float(ind.target)),
             decimal(float(ind.max)),
             acenocoumarol,
             noQuarters,
             alwaysAvailable,
             acenocoumarol ? QVariant(fourMgOnly) : QVariant(QMetaType(QMetaType::Bool)),
             !inactive,
             doctor,
             p.id,
             measured ? QVariant(std::round(weight)) : nullNumber(),
             measured ? QVariant(std::round(height)) : nullNumber(),
             lastDate.isValid() ? QVariant(lastDate) : QVariant(QMetaType(QMetaType::QDate)),
             lastDate.isValid() ? QVariant(lastInr) : nullNumber()};

    // A few patients have notable events, some still open.
    if (!p.readings.isEmpty() && r.chance(0.04)) {
        const int count = 1 + r.below(2);
        for (int e = 0; e < count; ++e) {
            int pick = r.below(100);
            const EventKind *kind = kEvents;
            for (const EventKind &k : kEvents) {
                kind = &k;
                if ((pick -= k.weight) < 0)
                    break;
            }
            const QDate day = p.readings.at(r.below(int(p.readings.size()))).at(1).toDate();
            p.events.append({p.id, AdverseEvents::storedDate(m_db, day), QString::fromLatin1(kind->code),
                             QString::fromLatin1(kind->brief).left(20), QString::fromLatin1(kind->text),
                             r.chance(0.3) ? QStringLiteral("A") : QStringLiteral("I")});
        }
    }
    return p;
}

void Maker::addReadings(Patient &p, const Indication &ind, bool acenocoumarol, bool noQuarters,
                        bool fourMgOnly, bool alwaysAvailable, const QDate &birth, const QDate &start,
                        const QDate &end, QDate *lastDate, double *lastInr)
{
    Random &r = m_random;
    const DrugKind drug = acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    const double target = ind.target;
    // The weekly dose that would keep this patient on target drifts slowly; the INR
    // answers the dose actually taken, with day-to-day noise and the odd upset
    // (an antibiotic, forgotten tablets).
    double needed = acenocoumarol ? std::exp(r.normal(std::log(14.0), 0.35))
                                  : std::exp(r.normal(std::log(30.0), 0.35));
    float dose = arrotonda_dose(float(needed * std::exp(r.normal(0, 0.2))), drug, 0);
    if (dose <= 0)
        dose = acenocoumarol ? 8 : 15;
    float previousInr = 0;
    bool previousFlag = false;
    float storedDose = 0;
    QDate day = start;
    while (day <= end) {
        needed *= std::exp(r.normal(0, 0.03));
        double inr = target * std::pow(double(dose) / needed, 0.9) * std::exp(r.normal(0, 0.12));
        if (r.chance(0.02))
            inr *= 1.7;
        else if (r.chance(0.015))
            inr *= 0.6;
        inr = std::round(qBound(0.8, inr, 12.0) * 10) / 10;

        m_clock.set(day.startOfDay().addSecs(9 * 3600));
        m_state.reset(day, m_config.minimiseReentry, m_config.extraDays);
        m_state.drug = drug;
        m_state.range_min = float(ind.min);
        m_state.range_max = float(ind.max);
        m_state.stored_dose = storedDose;
        CalcInputs in;
        in.dose = QString::number(double(dose));
        in.previous_inr = previousInr > 0 ? QString::number(double(previousInr)) : QString();
        in.last_inr = QString::number(inr);
        in.age = QString::number(birth.daysTo(day) / 365);
        in.target = QString::number(target);
        in.no_quarters = noQuarters;
        in.patient = {true, QString(), fourMgOnly, alwaysAvailable, previousFlag};
        const BrainOutcome outcome = m_engine.brain(in);

        float newDose = dose;
        int interval = 28;
        QDate nextCheck = day.addDays(interval);
        if (outcome.report_ready) {
            newDose = m_state.new_dose;
            interval = m_state.interval_days;
            nextCheck = m_state.next_control.isValid() ? m_state.next_control : day.addDays(interval);
        }
        const bool flag = acenocoumarol || m_state.vitk_alert;
        p.readings.append({p.id, day, inr, decimal(dose), decimal(newDose), nextCheck, interval, flag, 0.0});
        *lastDate = day;
        *lastInr = inr;

        previousInr = float(inr);
        previousFlag = flag;
        storedDose = newDose;
        dose = newDose;
        // The patient comes back about when asked, now and then late.
        const int wait = int(day.daysTo(nextCheck)) + (r.chance(0.2) ? r.between(1, 10) : r.between(-1, 2));
        day = day.addDays(qBound(7, wait, 42));
    }
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

ArchiveGenerator::ArchiveGenerator(const ServiceDb &service, const QString &doctorCode)
    : m_service(service), m_doctorCode(doctorCode)
{
}

std::optional<GeneratedCounts> ArchiveGenerator::write(ArchiveDb &archive, const GeneratorOptions &options,
                                                        QString *error,
                                                        const std::function<void(int)> &progress) const
{
    GeneratorOptions o = options;
    if (!o.today.isValid())
        o.today = QDate::currentDate();
    archive.ensureEventi();
    QSqlDatabase db = archive.db();
    Maker maker(m_service, m_doctorCode, o, db);
    if (!maker.ready(error))
        return std::nullopt;
    BatchInsert patients(db, QStringLiteral("clienti"), kPatientColumns);
    BatchInsert readings(db, QStringLiteral("rilievi"), kReadingColumns);
    BatchInsert events(db, QStringLiteral("eventi"), kEventColumns);
    for (const BatchInsert *b : {&patients, &readings, &events})
        if (!b->isValid(error))
            return std::nullopt;

    GeneratedCounts counts;
    // The caller's transaction (a claimed server archive) stands for our one transaction.
    const bool own = o.oneTransaction && !o.callerTransaction;
    if (o.callerTransaction)
        o.oneTransaction = true;
    if (own && !db.transaction()) {
        fail(error, db.lastError().text());
        return std::nullopt;
    }
    for (int done = 0; done < o.patients;) {
        if (!o.oneTransaction && !db.transaction()) {
            fail(error, db.lastError().text());
            return std::nullopt;
        }
        const int batchEnd = qMin(o.patients, done + kPatientsPerCommit);
        bool ok = true;
        for (; ok && done < batchEnd; ++done) {
            const Patient p = maker.next();
            ok = patients.add(p.row, error);
            for (qsizetype k = 0; ok && k < p.readings.size(); ++k)
                ok = readings.add(p.readings.at(k), error);
            for (qsizetype k = 0; ok && k < p.events.size(); ++k)
                ok = events.add(p.events.at(k), error);
            counts.readings += p.readings.size();
            counts.events += int(p.events.size());
        }
        ok = ok && patients.flush(error) && readings.flush(error) && events.flush(error);
        if (!ok || (!o.oneTransaction && !db.commit())) {
            if (ok)
                fail(error, db.lastError().text());
            db.rollback();
            return std::nullopt;
        }
        counts.patients = done;
        if (progress)
            progress(done);
    }
    if (!archive.refreshSearchKeys(error)) {
        if (o.oneTransaction)
            db.rollback();
        return std::nullopt;
    }
    if (own && !db.commit()) {
        fail(error, db.lastError().text());
        db.rollback();
        return std::nullopt;
    }
    return counts;
}
