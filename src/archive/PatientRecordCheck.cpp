#include "PatientRecordCheck.h"

#include "NumberFormat.h"

#include <QRegularExpression>
#include <cmath>

namespace PatientRecordCheck {

QString message(PatientCheckCode code)
{
    switch (code) {
    case PatientCheckCode::Valid:
        return {};
    case PatientCheckCode::Surname:
        return QStringLiteral("errore nella indicazione del campo cognome");
    case PatientCheckCode::Name:
        return QStringLiteral("errore nella indicazione del campo nome");
    case PatientCheckCode::BirthDate:
        return QStringLiteral("errore nella data di nascita");
    case PatientCheckCode::Sex:
        return QStringLiteral("precisare sesso paziente");
    case PatientCheckCode::TargetOutOfBounds:
        return QStringLiteral("valore target fuori dal range ammissibile");
    case PatientCheckCode::TargetNotAboveMin:
        return QStringLiteral("incongruenza tra target e valore minimo INR");
    case PatientCheckCode::TargetNotBelowMax:
        return QStringLiteral("incongruenza tra target e valore massimo INR");
    case PatientCheckCode::RangeTooNarrow:
        return QStringLiteral("range inr selezionato troppo limitato");
    case PatientCheckCode::Drug:
        return QStringLiteral("occorre selezionare il tipo di farmaco da utilizzare");
    case PatientCheckCode::Cap:
        return QStringLiteral("CAP non valido");
    case PatientCheckCode::TaxCodeMissing:
        return QStringLiteral("Manca codice fiscale...");
    case PatientCheckCode::TaxCodeFormat:
        return QStringLiteral("Formato codice fiscale non valido...");
    }
    return {};
}

std::optional<QDate> parseBirthDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> rangeHundredths(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression plain(QStringLiteral("^(\\d+[.,]?\\d*|[.,]\\d+)$"));
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    const std::optional<double> value = NumberFormat::parse(t);
    if (!value)
        return std::nullopt;
    // Compared in hundredths, so that 2.3 - 1.8 is exactly the 0.5 it looks like.
    return int(std::lround(*value * 100));
}

std::optional<double> measure(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(","))
        return std::nullopt;
    const std::optional<double> value = NumberFormat::parse(t);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

PatientRecord record(const PatientForm &form, const PatientCheck &check, PatientRecord base,
                     const QDate &today, const QString &doctorCode)
{
    PatientRecord r = std::move(base);
    r.id = check.id;
    r.cognome = form.cognome;
    r.nome = form.nome;
    r.nascita = check.birthDate;
    r.sesso = form.sesso;
    r.indirizzo = form.indirizzo;
    r.cap = form.cap;
    r.comune = form.comune;
    r.provincia = form.provincia;
    r.telefono = form.telefono;
    r.cellulare = form.cellulare;
    r.email = form.email;
    r.diagnosi = form.diagnosi;
    r.dataAvvio = today;
    r.min = float(check.minHundredths / 100.0);
    r.target = float(check.targetHundredths / 100.0);
    r.max = float(check.maxHundredths / 100.0);
    r.commenti = form.commenti;
    r.acenocoumarol = form.acenocoumarol.value_or(false);
    r.noQuarters = form.noQuarters;
    r.alwaysAvailable = form.alwaysAvailable;
    if (r.acenocoumarol)
        r.fourMgOnly = form.fourMgOnly;
    r.active = form.active;
    r.doctorCode = doctorCode;
    r.taxCode = form.taxCode;
    // An emptied box clears the value: the doctor removed it on purpose.
    r.weight = measure(form.weight);
    r.height = measure(form.height);
    return r;
}

} // namespace PatientRecordCheck

PatientCheck verifica_input(const PatientForm &form, const QDate &today)
{
    PatientCheck c;
    auto fail = [&c](PatientCheckCode code, PatientField focus) {
        c.code = code;
        c.message = PatientRecordCheck::message(code);
        c.focus = focus;
        return c;
    };

    if (form.cognome.trimmed().size() < 2)
        return fail(PatientCheckCode::Surname, PatientField::Surname);
    if (form.nome.trimmed().size() < 2)
        return fail(PatientCheckCode::Name, PatientField::Name);

    const std::optional<QDate> birth = form.nascita.contains(QLatin1Char('_'))
                                           ? std::nullopt
                                           : PatientRecordCheck::parseBirthDate(form.nascita);
    if (!birth || birth->year() < 1900 || *birth > today)
        return fail(PatientCheckCode::BirthDate, PatientField::BirthDate);
    c.birthDate = *birth;

    if (form.sesso != QLatin1String("M") && form.sesso != QLatin1String("F"))
        return fail(PatientCheckCode::Sex, PatientField::Sex);

    // Text that is not a number in any of the three boxes is refused with the target's
    // message rather than read as 0.
    const std::optional<int> min = PatientRecordCheck::rangeHundredths(form.min);
    const std::optional<int> target = PatientRecordCheck::rangeHundredths(form.target);
    const std::optional<int> max = PatientRecordCheck::rangeHundredths(form.max);
    if (!min || !target || !max || *target < 130 || *target > 450)
        return fail(PatientCheckCode::TargetOutOfBounds, PatientField::Target);
    if (*target <= *min)
        return fail(PatientCheckCode::TargetNotAboveMin, PatientField::Min);
    if (*target >= *max)
        return fail(PatientCheckCode::TargetNotBelowMax, PatientField::Max);
    if (*max - *min < 50)
        return fail(PatientCheckCode::RangeTooNarrow, PatientField::Target);
    c.minHundredths = *min;
    c.targetHundredths = *target;
    c.maxHundredths = *max;

    if (!form.acenocoumarol)
        return fail(PatientCheckCode::Drug, PatientField::Drug);

    if (form.cap.trimmed().size() != 5)
        return fail(PatientCheckCode::Cap, PatientField::Cap);

    const QString taxCode = form.taxCode.trimmed();
    if (taxCode.isEmpty())
        return fail(PatientCheckCode::TaxCodeMissing, PatientField::TaxCode);
    if (taxCode.size() != 16)
        return fail(PatientCheckCode::TaxCodeFormat, PatientField::TaxCode);

    c.id = taxCode;
    return c;
}
