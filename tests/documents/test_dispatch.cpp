#include "Dispatch.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char *address;
    bool acceptable;
};

} // namespace

TEST(DispatchMail, AddressesThatWouldAddHeaderFieldsOrRecipientsAreRefused)
{
    const AddressCase cases[] = {
        {"mario.rossi@example.it", true},
        {"  mario.rossi@example.it  ", true},
        {"m@x.it", true},
        {"rossi+tao@posta.example.it", true},
        {"mario.rossi@example.it?bcc=altro@example.it", false},
        {"mario.rossi@example.it&subject=x", false},
        {"mario.rossi@example.it\r\nBcc: altro@example.it", false},
        {"mario.rossi@example.it\nx", false},
        {"mario rossi@example.it", false},
        {"mario.rossi@example.it,altro@example.it", false},
        {"mario.rossi@example.it;altro@example.it", false},
        {"Mario <mario@example.it>", false},
        {"mario%40example.it", false},
        {"--attach=/etc/passwd@x.it", false},
        {"mario.rossi.example.it", false},
        {"@example.it", false},
        {"mario@", false},
        {"a@b@c.it", false},
        {"", false},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(Dispatch::mailAddressAcceptable(QString::fromUtf8(c.address)), c.acceptable) << c.address;
}

TEST(DispatchMail, TheSubjectCarriesTheDoctorAndTheLongItalianDate)
{
    EXPECT_EQ(
        Dispatch::mailSubject(QStringLiteral("Dott. Niccolò Bianchi"), QDate(2026, 12, 13)),
        QStringLiteral("Dott. Niccolò Bianchi - Trattamento Anticoagulante -  domenica 13 dicembre 2026"));
}

TEST(DispatchMail, TheMailtoAddressEncodesBlanksAccentsAndReservedCharacters)
{
    const QString subject =
        Dispatch::mailSubject(QStringLiteral("Dott. Niccolò & Figli?"), QDate(2026, 3, 2));
    const QString url = Dispatch::mailtoAddress(QStringLiteral(" anna.verdi@example.it "), subject);
    EXPECT_EQ(url, QStringLiteral(
                       "mailto:anna.verdi@example.it?subject=Dott.%20Niccol%C3%B2%20%26%20Figli%3F%20-%20"
                       "Trattamento%20Anticoagulante%20-%20%20luned%C3%AC%202%20marzo%202026"));
    // Nothing of the subject can end the query or start a new field.
    const QString query = url.mid(url.indexOf(QLatin1Char('?')) + 1);
    EXPECT_EQ(query.count(QLatin1Char('&')), 0);
    EXPECT_EQ(query.count(QLatin1Char('?')), 0);
    EXPECT_FALSE(query.contains(QLatin1Char(' ')));
    // A hostile address gives no address at all.
    EXPECT_TRUE(Dispatch::mailtoAddress(QStringLiteral("a@b.it?cc=c@d.it"), subject).isEmpty());
}

TEST(DispatchMail, XdgEmailGetsTheSubjectTheAttachmentAndTheAddressAsSeparateArguments)
{
    EXPECT_EQ(Dispatch::xdgEmailArguments(QStringLiteral("anna@example.it"),
                                          QStringLiteral("Dott. X - oggetto"),
                                          QStringLiteral("/home/doc/referti/ANNA_20261213_1405.pdf")),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("Dott. X - oggetto"), QStringLiteral("--attach"),
                           QStringLiteral("/home/doc/referti/ANNA_20261213_1405.pdf"),
                           QStringLiteral("anna@example.it")}));
    EXPECT_EQ(Dispatch::xdgEmailArguments(QStringLiteral("anna@example.it"), QStringLiteral("s"), QString()),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("s"),
                           QStringLiteral("anna@example.it")}));
    EXPECT_TRUE(Dispatch::xdgEmailArguments(QStringLiteral("-x@example.it"), QStringLiteral("s"), QString())
                    .isEmpty());
}

TEST(DispatchMail, TheQuestionNamesThePatientAndTheAddress)
{
    const QString text =
        Dispatch::mailQuestion(QStringLiteral("ROSSI MARIO"), QStringLiteral("m@x.it"), false);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Per generare un file PDF del prospetto, click destro")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nROSSI MARIO  [m@x.it] \r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Dovrete inserire manualmente indirizzo ed oggetto.")));
    EXPECT_TRUE(Dispatch::mailQuestion(QStringLiteral("R"), QStringLiteral("m@x.it"), true)
                    .endsWith(QStringLiteral("allegato come file PDF.")));
}

TEST(DispatchTelephone, OnlyDigitsAndALeadingPlusReachTheTelAddress)
{
    const struct {
        const char *number;
        const char *tel; // nullptr: no call
    } cases[] = {
        {"1234567", nullptr},         // 7 characters: nothing happens
        {"12345678", "tel:12345678"}, // 8 characters: called
        {"  1234567  ", nullptr},     // trimmed first
        {"+39 0521 123456", "tel:+390521123456"},
        {"0521/123.456", "tel:0521123456"},
        {"(0521) 12-34-56", "tel:0521123456"},
        {"333 1234567;ext=9", nullptr}, // a parameter of the address
        {"333 1234567?x", nullptr},
        {"39+0521123456", nullptr}, // "+" only in front
        {"tel:0521123456", nullptr},
        {"0521 12345 int 4", nullptr}, // letters are not dialled
        {"+ - - - - - -", nullptr},    // no digits
    };
    for (const auto &c : cases) {
        const std::optional<QString> tel = Dispatch::telAddress(QString::fromUtf8(c.number));
        if (c.tel)
            EXPECT_EQ(tel.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.tel)) << c.number;
        else
            EXPECT_FALSE(tel.has_value()) << c.number << " gave " << tel.value_or(QString()).toStdString();
    }
    EXPECT_FALSE(Dispatch::telephoneUsable(QStringLiteral("1234567")));
    EXPECT_TRUE(Dispatch::telephoneUsable(QStringLiteral("12345678")));
}

TEST(DispatchMail, TheReportFileIsNamedAfterThePatientWithoutPathCharacters)
{
    const QDateTime at(QDate(2026, 12, 13), QTime(14, 5));
    EXPECT_EQ(Dispatch::reportFileName(QStringLiteral("D'ANNUNZIO  NICCOLÒ"), at),
              QStringLiteral("D_ANNUNZIO_NICCOLO_20261213_1405.pdf"));
    EXPECT_EQ(Dispatch::reportFileName(QStringLiteral("../../etc/passwd"), at),
              QStringLiteral("ETC_PASSWD_20261213_1405.pdf"));
    EXPECT_EQ(Dispatch::reportFileName(QString(), at), QStringLiteral("referto_20261213_1405.pdf"));
}
