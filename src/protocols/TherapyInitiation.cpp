#include "TherapyInitiation.h"

#include "DateFormat.h"
#include "NumberFormat.h"
#include "ProtocolPage.h"

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

struct Scheme {
    int days;
    const char *doseText;
    const char *pageText;
    const char *title;
    int controlAfter;
};

Scheme schemeFor(InitiationScheme scheme, double age)
{
    const bool elderly = age > 70;
    const char *standardTitle = "AVVIO TRATTAMENTO ANTICOAGULANTE - modalità standard - ";
    if (scheme == InitiationScheme::Standard)
        return elderly ? Scheme{5, "mezza compressa", "mezza compressa", standardTitle, 3}
                       : Scheme{5, "una compressa", "una compressa", standardTitle, 3};
    return elderly ? Scheme{5, "una compressa", "una compressa", standardTitle, 2}
                   : Scheme{4, "due compresse", "2 (due) compresse, prese insieme",
                            "AVVIO TRATTAMENTO ANTICOAGULANTE - modalità rapida - ", 2};
}

} // namespace

namespace TherapyInitiation {

QString ageRefusal()
{
    return QStringLiteral(
        "specificare età del soggetto nell'apposita casella, o meglio archiviare il paziente");
}

float tabletsPerDay(InitiationScheme scheme, double age)
{
    const bool elderly = age > 70;
    if (scheme == InitiationScheme::Standard)
        return elderly ? 0.5f : 1.0f;
    return elderly ? 1.0f : 2.0f;
}

float weeklyDose(InitiationScheme scheme, double age, DrugKind drug)
{
    const float tablet = drug == DrugKind::Acenocoumarol ? 4.0f : 5.0f;
    return tabletsPerDay(scheme, age) * tablet * 7;
}

QDate controlDay(InitiationScheme scheme, const QDate &today)
{
    QDate day = today.addDays(scheme == InitiationScheme::Standard ? 3 : 2);
    if (day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(1);
    return day;
}

float target(const QString &text)
{
    const float t = float(NumberFormat::parseOrZero(text));
    return t > 4 || t < 1.5f ? 2.5f : t;
}

QString doseAfterControl(const QDate &control)
{
    return QStringLiteral("dose secondo il risultato dell'INR del ") +
           formatta_data(control, QStringLiteral("S"));
}

QString venousThrombosisNote()
{
    // Kearon C et al., Antithrombotic therapy for VTE disease, Chest 2012;141(2 Suppl):
    // e419S-e494S: parenteral anticoagulation overlaps the vitamin-K antagonist for at
    // least 5 days and until the INR is in range on two days in a row.
    return QStringLiteral(
        "In caso di trombosi venosa: proseguire l'eparina insieme all'anticoagulante orale per almeno 5 "
        "giorni e fino a due controlli INR consecutivi nell'intervallo terapeutico.");
}

std::optional<InitiationDocument> compose(const InitiationInputs &in, const ProtocolPage &page)
{
    const double age = NumberFormat::parseOrZero(in.ageText);
    if (age <= 0)
        return std::nullopt;
    const Scheme s = schemeFor(in.scheme, age);
    const QString brand = page.brand();
    const bool rapid = in.scheme == InitiationScheme::Rapid;

    InitiationDocument doc;
    doc.target = target(in.targetText);
    doc.days = s.days;
    doc.weeklyDose = weeklyDose(in.scheme, age, in.drug);
    doc.nextControl = controlDay(in.scheme, in.today);
    doc.interval = int(in.today.daysTo(doc.nextControl));
    doc.doseField = NumberFormat::general(doc.weeklyDose, in.separator);
    doc.inrField = rapid ? QStringLiteral("1") + in.separator + QStringLiteral("0") : QStringLiteral("1");

    // 4: the foot
    QString foot = CRLF + CRLF + QStringLiteral("data referto: ") +
                   in.today.toString(QStringLiteral("dd/MM/yyyy")) + CRLF;
    foot += rapid ? QStringLiteral("il medico    _______________________  ")
                  : QStringLiteral("firma del medico    _______________________ ");
    foot += in.doctorName + CR + CR + QStringLiteral("Il ") + brand +
            (rapid ? QStringLiteral(" va preso alle ore 17, lontano dai pasti, o 2 ore dopo cena")
                   : QStringLiteral(" va preso alle ore 17, lontano dai pasti, o 3 ore dopo cena")) +
            CRLF + QStringLiteral("Comunicare al medico l'esito dell'esame appena disponibile");

    // 5, 6: the days
    doc.page = page.tabella_htm_avvio();
    QString lineEnd = CR;
    if (in.layout.separatorLine)
        lineEnd += QString(in.layout.separatorLength, QLatin1Char('-')) + CR;
    else if (in.layout.doubleSpacing)
        lineEnd += CR;
    // The INR of the control day decides that day's dose and the next ones: no fixed
    // dose is printed for them.
    QString days;
    for (int d = 0; d < s.days; ++d) {
        InitiationDay day;
        day.date = in.today.addDays(d);
        const bool waits = day.date >= doc.nextControl;
        if (!waits)
            day.tablets = tabletsPerDay(in.scheme, age);
        day.text = waits ? doseAfterControl(doc.nextControl) : QString::fromUtf8(s.doseText);
        const QString label = formatta_data(day.date, QStringLiteral("C"));
        days += label + QStringLiteral("[ ]  ") + TAB + day.text + lineEnd;
        doc.page += page.linea_htm(label, waits ? day.text : QString::fromUtf8(s.pageText));
        doc.schedule << day;
    }

    // 8-11: head, days with the next control, foot
    const QString next =
        QStringLiteral("prossimo controllo: ") + formatta_data(doc.nextControl, QStringLiteral("C"));
    const QString head = in.heading + CRLF + CRLF + in.patientName + CRLF + QString::fromUtf8(s.title) +
                         CRLF + QStringLiteral("farmaco: ") + brand + CRLF;
    doc.text = head + CRLF + days + next + CRLF + venousThrombosisNote() + foot;
    doc.page += page.nota_htm(venousThrombosisNote()) + page.fondo_htm_avvio(next);
    return doc;
}

} // namespace TherapyInitiation
