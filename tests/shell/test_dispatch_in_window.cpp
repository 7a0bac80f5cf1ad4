#include "ArchiveFixture.h"
#include "FakeDesktop.h"
#include "FilePermissions.h"
#include "HelpDocuments.h"
#include "QtTranslations.h"
#include "ReportWorkflow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kMail = QStringLiteral("RSSMRA50C03H501X");
const QString kShort = QStringLiteral("VRDGPP45A01F205Z");

void patients(ArchiveDb &a)
{
    ASSERT_TRUE(addPatient(a, {.id = kMail,
                               .cognome = QStringLiteral("D'ANGELO"),
                               .nome = QStringLiteral("NICCOLÒ"),
                               .telefono = QStringLiteral("+39 0521 123456"),
                               .email = QStringLiteral("niccolo.dangelo@example.it")}));
    ASSERT_TRUE(addReading(a, kMail, QDate(2026, 2, 2), 2.3, 30, 30));
    ASSERT_TRUE(addPatient(a, {.id = kShort,
                               .cognome = QStringLiteral("VERDI"),
                               .nome = QStringLiteral("ANNA"),
                               .telefono = QStringLiteral("12345678"),
                               .email = QStringLiteral("a@b.it")}));
}

void compose(WindowFixture &f, const QString &id)
{
    ASSERT_TRUE(f.window->loadPatient(id));
    auto *inr = f.child<QLineEdit>(QStringLiteral("Text1_2"));
    inr->setFocus();
    inr->clear();
    QTest::keyClicks(inr, QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
}

} // namespace

TEST(DispatchInWindow, TheReportGoesToTheMailProgramWithItsPdfAttached)
{
    WindowFixture f;
    f.fill(patients);
    ASSERT_TRUE(f.open());
    FakeDesktop desktop;
    compose(f, kMail);
    auto *mail = f.window->action(QStringLiteral("email_referto"));
    ASSERT_TRUE(mail->isEnabled());
    auto *picture = f.child<QToolButton>(QStringLiteral("Picture2_1"));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->toolTip(),
              QStringLiteral("servizio email disponibile > D'ANGELO NICCOLÒ niccolo.dangelo@example.it"));

    const mode_t old = ::umask(0022);
    f.prompter.answer(PromptAnswer::Ok);
    mail->trigger();
    ::umask(old);
    ASSERT_EQ(f.prompter.texts().size(), 1);
    EXPECT_TRUE(f.prompter.texts().first().contains(
        QStringLiteral("D'ANGELO NICCOLÒ  [niccolo.dangelo@example.it]")));
    EXPECT_EQ(f.prompter.messages().first().buttons, PromptButtons::OkCancel);

    const QStringList args = desktop.arguments(QStringLiteral("xdg-email"));
    ASSERT_EQ(args.size(), 6) << qPrintable(args.join(QLatin1Char('|')));
    EXPECT_EQ(args.mid(0, 2), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject")}));
    EXPECT_EQ(args.at(2),
              f.session->doctorName + QStringLiteral(" - Trattamento Anticoagulante -  lunedì 2 marzo 2026"));
    EXPECT_EQ(args.at(3), QStringLiteral("--attach"));
    EXPECT_EQ(args.at(5), QStringLiteral("niccolo.dangelo@example.it"));
    // The PDF is in the data folder, named after the patient, and the user's alone
    // whatever the umask allows.
    const QFileInfo pdf(args.at(4));
    EXPECT_EQ(pdf.absolutePath(), QDir(f.folder.path()).filePath(QStringLiteral("referti_email")));
    EXPECT_TRUE(pdf.fileName().startsWith(QStringLiteral("D_ANGELO_NICCOLO_20260302_")));
    QFile file(pdf.absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_EQ(FilePermissions::modeOf(pdf.absoluteFilePath()), 0600u);
    EXPECT_EQ(FilePermissions::modeOf(pdf.absolutePath()), 0700u);
    // The report is on the clipboard too, as rich and as plain text.
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasHtml());
    EXPECT_TRUE(copied->text().contains(QStringLiteral("D'ANGELO NICCOLÒ"))) << qPrintable(copied->text());
}

TEST(DispatchInWindow, WithoutXdgEmailAMailtoAddressAndWithoutBothTheFailureIsSaid)
{
    WindowFixture f;
    f.fill(patients);
    ASSERT_TRUE(f.open());
    FakeDesktop desktop;
    desktop.remove(QStringLiteral("xdg-email"));
    compose(f, kMail);
    f.prompter.answer(PromptAnswer::Ok);
    f.window->action(QStringLiteral("email_referto"))->trigger();
    const QStringList args = desktop.arguments(QStringLiteral("xdg-open"));
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args.first().startsWith(QStringLiteral("mailto:niccolo.dangelo@example.it?subject=")));
    EXPECT_TRUE(args.first().endsWith(
        QStringLiteral("%20-%20Trattamento%20Anticoagulante%20-%20%20luned%C3%AC%202%20marzo%202026")))
        << args.first().toStdString();

    // Cancel at the question: nothing more.
    f.prompter.answer(PromptAnswer::Cancel);
    f.window->action(QStringLiteral("email_referto"))->trigger();
    EXPECT_EQ(f.prompter.texts().size(), 2);

    desktop.remove(QStringLiteral("xdg-open"));
    f.prompter.answer(PromptAnswer::Ok);
    f.window->action(QStringLiteral("email_referto"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("comunicazione non riuscita"));
}

TEST(DispatchInWindow, TheCallGoesToTheTelephoneProgramOrTheNumberIsShown)
{
    WindowFixture f;
    f.fill(patients);
    ASSERT_TRUE(f.open());
    {
        FakeDesktop desktop(QStringLiteral("softphone.desktop"));
        ASSERT_TRUE(f.window->loadPatient(kMail));
        f.window->action(QStringLiteral("telefona"))->trigger();
        EXPECT_EQ(desktop.arguments(QStringLiteral("xdg-open")),
                  QStringList{QStringLiteral("tel:+390521123456")});
        EXPECT_TRUE(f.prompter.texts().isEmpty());
    }
    {
        FakeDesktop desktop{QString()}; // no program for tel: addresses
        f.child<QToolButton>(QStringLiteral("Picture2_0"))->click();
        ASSERT_EQ(f.prompter.texts().size(), 1);
        EXPECT_TRUE(
            f.prompter.texts().first().contains(QStringLiteral("Comporre il numero: +39 0521 123456")));
        EXPECT_TRUE(desktop.arguments(QStringLiteral("xdg-open"), 300).isEmpty());
    }
}

TEST(DispatchInWindow, EveryHelpEntryOfTheMainWindowOpensItsDocument)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    const struct {
        const char *action;
        const char *document;
    } entries[] = {{"manuale", "help.htm"},
                   {"manuale_tao", "TAO.htm"},
                   {"scheda_coumadin", "coumadin.htm"},
                   {"istruzioni_tao", "info_paziente_tao.htm"},
                   {"vademecum_fcsa", "libretto_paziente.htm"}};
    for (const auto &e : entries) {
        FakeDesktop desktop;
        QAction *a = f.window->action(QString::fromLatin1(e.action));
        ASSERT_TRUE(a->isEnabled()) << e.action;
        a->trigger();
        const QStringList args = desktop.arguments(QStringLiteral("xdg-open"));
        ASSERT_EQ(args.size(), 1) << e.action;
        EXPECT_TRUE(args.first().endsWith(QStringLiteral("/help/") + QString::fromLatin1(e.document)))
            << e.action;
        EXPECT_TRUE(QFileInfo(args.first()).isFile()) << args.first().toStdString();
    }
    {
        FakeDesktop desktop;
        f.child<QToolButton>(QStringLiteral("Picture1_0"))->click();
        EXPECT_TRUE(desktop.arguments(QStringLiteral("xdg-open"))
                        .value(0)
                        .endsWith(QStringLiteral("/help/help.htm")));
    }
    f.window->action(QStringLiteral("istruzioni_partire"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("1 caricare paziente con doppio click sulla lista\r\n"
                                                        "2 inserire ultimo INR\r\n"
                                                        "3 premere invio 3 volte\r\n"
                                                        "4 premere F5 per stampare\r\n"));
    {
        FakeDesktop desktop;
        f.window->action(QStringLiteral("v_web"))->trigger();
        EXPECT_TRUE(
            desktop.arguments(QStringLiteral("xdg-open")).value(0).startsWith(QStringLiteral("https://")));
    }
}

TEST(QtTranslations, QtsOwnDialogsSpeakItalian)
{
    QObject owner;
    ASSERT_TRUE(loadQtTranslations(&owner)) << "qt6-translations-l10n missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
}
