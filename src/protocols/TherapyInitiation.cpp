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
    QString days;
    for (int d = 0; d < s.days; ++d) {
        const QString label = formatta_data(in.today.addDays(d), QStringLiteral("C"));
        days += label + QStringLiteral("[ ]  ") + TAB + QString::fromUtf8(s.doseText) + lineEnd;
        doc.page += page.linea_htm(label, QString::fromUtf8(s.pageText));
    }

    // 8-11: head, days with the next control, foot
    const QString next =
        QStringLiteral("prossimo controllo: ") + formatta_data(doc.nextControl, QStringLiteral("C"));
    const QString head = in.heading + CRLF + CRLF + in.patientName + CRLF + QString::fromUtf8(s.title) +
                         CRLF + QStringLiteral("farmaco: ") + brand + CRLF;
    doc.text = head + CRLF + days + next + foot;
    doc.page += page.fondo_htm_avvio(next);
    return doc;
}

} // namespace TherapyInitiation
