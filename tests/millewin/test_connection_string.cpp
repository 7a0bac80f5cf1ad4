#include "ConnectionString.h"
#include "QuotaApici.h"

#include <gtest/gtest.h>

TEST(QuotaApici, DoublesQuotesAndTrailingBackslashFolders)
{
    const struct {
        QVariant in;
        QString out;
    } cases[] = {
        {QVariant(), QString()},
        {QString(), QString()},
        {QStringLiteral("D'ANGELO"), QStringLiteral("D''ANGELO")},
        {QStringLiteral("L'ABATE D'ARCO"), QStringLiteral("L''ABATE D''ARCO")},
        {QStringLiteral("C:\\dati\\mille\\"), QStringLiteral("C:\\\\dati\\\\mille\\\\")},
        {QStringLiteral("C:\\dati\\mille"), QStringLiteral("C:\\dati\\mille")},
        {42, QStringLiteral("42")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quota_apici(c.in), c.out) << c.in.toString().toStdString();
}

TEST(ConnectionString, TheAccountBuildsTheStringOfTheFirstMode)
{
    EXPECT_EQ(ConnectionString::fromAccount(QStringLiteral("dba"), QStringLiteral("qix")),
              ConnectionString::modes().at(0).connect);
    EXPECT_EQ(ConnectionString::modes().at(0).name, QStringLiteral("Mille"));
    EXPECT_EQ(ConnectionString::modes().at(2).connect, QStringLiteral("DSN=MillePS;UID=dba;PWD=qix;"));
}

TEST(ConnectionString, TheOleDbFormBecomesAnOdbcStringAndOthersPassThrough)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"Provider=MSDASQL;Password=qix;Persist Security Info=True;User ID=dba;Data Source=mille",
         "DSN=mille;UID=dba;PWD=qix;"},
        {"provider=msdasql;data source=mille7;user id=dba;password=qix", "DSN=mille7;UID=dba;PWD=qix;"},
        // A password that would end the attribute goes in braces.
        {"Provider=MSDASQL;Password=a;b}c;User ID=dba;Data Source=mille", "DSN=mille;UID=dba;PWD=a;"},
        {"Provider=MSDASQL;Password={a;b}}c};User ID=dba;Data Source=mille",
         "DSN=mille;UID=dba;PWD={a;b}}c};"},
        {"DSN=MillePS;UID=dba;PWD=qix;", "DSN=MillePS;UID=dba;PWD=qix;"},
        {"Driver={PostgreSQL Unicode};Server=db;Database=mw",
         "Driver={PostgreSQL Unicode};Server=db;Database=mw"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionString::toOdbc(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ConnectionString, PasswordsAreMaskedAndAMaskLeftAsItIsKeepsThePassword)
{
    const QString ado = QStringLiteral(
        "Provider=MSDASQL;Password=s3greta;Persist Security Info=True;User ID=dba;Data Source=mille");
    const QString shown = ConnectionString::masked(ado);
    EXPECT_FALSE(shown.contains(QStringLiteral("s3greta")));
    EXPECT_EQ(shown,
              QStringLiteral("Provider=MSDASQL;Password=********;Persist Security Info=True;User ID=dba;"
                             "Data Source=mille"));
    EXPECT_EQ(ConnectionString::masked(QStringLiteral("DSN=x;pwd={a;b};UID=u")),
              QStringLiteral("DSN=x;pwd=********;UID=u"));
    EXPECT_EQ(ConnectionString::masked(QStringLiteral("DSN=x;UID=u")), QStringLiteral("DSN=x;UID=u"));

    // The expert changes the data source and leaves the mask: the password stays.
    QString typed = shown;
    typed.replace(QStringLiteral("Data Source=mille"), QStringLiteral("Data Source=mille7"));
    EXPECT_EQ(ConnectionString::unmasked(typed, ado),
              QStringLiteral("Provider=MSDASQL;Password=s3greta;Persist Security Info=True;User ID=dba;"
                             "Data Source=mille7"));
    // Or types a new one, which is taken as typed.
    EXPECT_EQ(ConnectionString::unmasked(QStringLiteral("DSN=MillePS;UID=dba;PWD=nuova;"), ado),
              QStringLiteral("DSN=MillePS;UID=dba;PWD=nuova;"));
    EXPECT_EQ(ConnectionString::dataSource(ado), QStringLiteral("mille"));
}

TEST(ConnectionString, QtIsGivenTheDataSourceFirstWithoutItsKey)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"DSN=MillePS;UID=dba;PWD=qix;", "MillePS;UID=dba;PWD=qix;"},
        {"UID=dba;dsn=MillePS;Database=prova", "MillePS;UID=dba;Database=prova;"},
        {"Driver={PostgreSQL Unicode};Server=db;Database=mw",
         "Driver={PostgreSQL Unicode};Server=db;Database=mw"},
        {"mille", "mille"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionString::qtDatabaseName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
}
