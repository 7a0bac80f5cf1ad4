#include "Dispatch.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace Dispatch {

bool mailAddressAcceptable(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
        return false;
    static const QString forbidden = QStringLiteral("?&#%,;<>\"'()[]\\");
    for (const QChar c : a) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            forbidden.contains(c))
            return false;
    }
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    return at > 0 && at == a.lastIndexOf(QLatin1Char('@')) && at < a.size() - 1;
}

QString mailSubject(const QString &doctorName, const QDate &today)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    return doctorName + QStringLiteral(" - Trattamento Anticoagulante -  ") +
           italian.toString(today, QStringLiteral("dddd d MMMM yyyy"));
}

QString mailtoAddress(const QString &address, const QString &subject)
{
    if (!mailAddressAcceptable(address))
        return {};
    return QStringLiteral("mailto:") + address.trimmed() + QStringLiteral("?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

QStringList xdgEmailArguments(const QString &address, const QString &subject, const QString &attachment)
{
    if (!mailAddressAcceptable(address))
        return {};
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!attachment.isEmpty())
        args << QStringLiteral("--attach") << attachment;
    args << address.trimmed();
    return args;
}

QString mailQuestion(const QString &fullName, const QString &address, bool withAttachment)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text =
        QStringLiteral(
            "Per generare un file PDF del prospetto, click destro sulla finestra e verificare se il menù "
            "contenga la voce relativa.") +
        crlf +
        QStringLiteral(
            "Ovvero selezionare come stampante, nella casella in basso, la stampante virtuale PDF (se "
            "installata). Allegare il file generato a una e-mail diretta all'assistito") +
        crlf + QStringLiteral("Diversamente Il referto verrà inviato per email a ") + crlf + fullName +
        QStringLiteral("  [") + address + QStringLiteral("] ") + crlf +
        QStringLiteral("Il testo viene trasmesso tramite gli appunti di Windows (clipboard).") + crlf +
        QStringLiteral(
            "E' necessario disporre di un cliente email, come Outlook o simili, e un intervento manuale.") +
        crlf +
        QStringLiteral(
            "Una volta aperto il client, posizionarsi (click) sull'area di scrittura del messaggio.") +
        crlf +
        QStringLiteral(
            "Incollare (CTRL + V  o  click destro mouse -> incolla), completare, se necessario, il testo e "
            "spedire.") +
        crlf +
        QStringLiteral(
            "Se non usate un client locale, accedete al vostro gestore web, create un nuovo messaggio e "
            "incollate il testo. Dovrete inserire manualmente indirizzo ed oggetto.");
    if (withAttachment)
        text +=
            crlf + crlf +
            QStringLiteral("Il programma di posta del computer aprirà un nuovo messaggio con il referto già "
                           "allegato come file PDF.");
    return text;
}

bool telephoneUsable(const QString &number)
{
    return number.trimmed().size() > 7;
}

std::optional<QString> telAddress(const QString &number)
{
    if (!telephoneUsable(number))
        return std::nullopt;
    const QString n = number.trimmed();
    QString digits;
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (c == QLatin1Char('+') && i == 0)
            digits += c;
        else if (!QStringLiteral(" .-/()").contains(c))
            return std::nullopt;
    }
    const qsizetype count = digits.startsWith(QLatin1Char('+')) ? digits.size() - 1 : digits.size();
    if (count < 3)
        return std::nullopt;
    return QStringLiteral("tel:") + digits;
}

QString reportFileName(const QString &fullName, const QDateTime &now)
{
    QString name;
    for (const QChar c : fullName.trimmed()) {
        const QChar base = c.decompositionTag() == QChar::Canonical ? c.decomposition().at(0) : c;
        if ((base >= QLatin1Char('a') && base <= QLatin1Char('z')) ||
            (base >= QLatin1Char('A') && base <= QLatin1Char('Z')) ||
            (base >= QLatin1Char('0') && base <= QLatin1Char('9')))
            name += base.toUpper();
        else if (!name.isEmpty() && !name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
    }
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("referto");
    return name + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".pdf");
}

} // namespace Dispatch
