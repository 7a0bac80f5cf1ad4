#include "FakeDesktop.h"
#include "LogoWindow.h"
#include "MarginsWindow.h"
#include "PrinterWindow.h"
#include "ReportPrinting.h"
#include "ReportWindow.h"
#include "RichTextEdit.h"
#include "RichTextPrinter.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<ServiceDb> service()
{
    auto s = ServiceDb::create(QStringLiteral(":memory:"));
    EXPECT_TRUE(s);
    return s;
}

QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args = {QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

TEST(RichTextPrinting, LongTextGoesOnAsManyPagesAsItNeedsWithoutLosingALine)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext missing";
    TempFolder folder;
    QTextDocument document;
    QString text;
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("riga %1 del referto\n").arg(i, 3, 10, QLatin1Char('0'));
    document.setPlainText(text);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    document.setDefaultFont(f);

    const QString pdf = folder.file(QStringLiteral("lungo.pdf"));
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QString error;
    const int pages = RichTextPrinter::print(document, writer, {1134, 1134, 1134, 1134}, &error);
    ASSERT_GE(pages, 3) << qPrintable(error);
    QString all;
    for (int p = 1; p <= pages; ++p)
        all += pdfText(pdf, p);
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(all.count(QStringLiteral("riga %1 del").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    // The last page ends the text: no page is left blank.
    EXPECT_TRUE(pdfText(pdf, pages).contains(QStringLiteral("riga 150")));
}

TEST(RichTextPrinting, TextStaysInsideTheMargins)
{
    TempFolder folder;
    QTextDocument document;
    document.setPlainText(QString(400, QLatin1Char('M')));
    const QString pdf = folder.file(QStringLiteral("margini.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // 2 inches left (144 points), 1 inch right, 3 inches top.
        ASSERT_EQ(RichTextPrinter::print(document, writer, {4320, 1440, 2880, 1440}), 1);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm missing";
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, folder.file(QStringLiteral("page"))});
    p.waitForFinished(30000);
    const QImage page(folder.file(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    int left = page.width(), right = 0, top = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    EXPECT_GE(left, 144);
    EXPECT_LE(left, 150);
    EXPECT_LE(right, page.width() - 72);
    EXPECT_GE(top, 216);
}

TEST(ReportWindow, ShowsTheStoredReportOrSaysThereIsNone)
{
    ScriptedPrompter prompter;
    ReportWindow none(QString(), {}, prompter, {});
    EXPECT_EQ(none.objectName(), QStringLiteral("report"));
    EXPECT_EQ(none.windowTitle(), QStringLiteral("8.3 - storico - referto"));
    EXPECT_EQ(none.text()->toPlainText(), QStringLiteral("Referto non disponibile"));
    EXPECT_EQ(none.text()->toolTip(), QStringLiteral("ESC per uscire, F2 salva, F5 stampa"));

    ReportWindow stored(QStringLiteral("{\\rtf1\\ansi {\\b prossimo controllo:} luned\\'ec\\par}"), {}, prompter, {});
    EXPECT_EQ(stored.text()->toPlainText().trimmed(), QStringLiteral("prossimo controllo: lunedì"));
}

TEST(ReportWindow, SavesAsRtfAndPrints)
{
    TempFolder folder;
    ScriptedPrompter prompter;
    ReportWindow window(QStringLiteral("{\\rtf1\\ansi {\\b | calendario}\\tab posologia\\par}"), {}, prompter,
                        [] { return QStringLiteral("File PDF"); });
    // Cancel in the file dialog writes nothing.
    prompter.reply(QVariant());
    window.salva();
    prompter.reply(folder.file(QStringLiteral("referto")));
    window.salva();
    QFile rtf(folder.file(QStringLiteral("referto.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray bytes = rtf.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(bytes.contains("\\b"));

    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext missing";
    prompter.answer(PromptAnswer::Yes).reply(folder.file(QStringLiteral("referto.pdf")));
    window.stampa();
    EXPECT_EQ(prompter.texts().at(prompter.texts().size() - 2), QStringLiteral("Stampare il referto su File PDF?"));
    EXPECT_TRUE(pdfText(folder.file(QStringLiteral("referto.pdf"))).contains(QStringLiteral("| calendario")));

    // Anything but Yes prints nothing.
    prompter.answer(PromptAnswer::No);
    window.stampa();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("altro.pdf"))));
}

TEST(ReportPrinting, APrinterFailureIsReported)
{
    TempFolder folder;
    ScriptedPrompter prompter;
    QTextDocument document;
    document.setPlainText(QStringLiteral("referto"));
    // A PDF file in a folder that does not exist cannot be written.
    prompter.answer(PromptAnswer::Yes).reply(folder.file(QStringLiteral("manca/referto.pdf")));
    EXPECT_EQ(ReportPrinting::print(document, QStringLiteral("File PDF"), {}, prompter),
              ReportPrinting::Outcome::Failed);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("problemi con la stampante...\n")));
    prompter.answer(PromptAnswer::Cancel);
    EXPECT_EQ(ReportPrinting::print(document, QStringLiteral("File PDF"), {}, prompter),
              ReportPrinting::Outcome::Declined);
}

TEST(RichTextEdit, PastedRtfKeepsItsFormats)
{
    RichTextEdit edit;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1\\ansi normale {\\b grassetto}\\par}"));
    data->setText(QStringLiteral("normale grassetto"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    EXPECT_EQ(edit.toPlainText().trimmed(), QStringLiteral("normale grassetto"));
    QTextCursor c(edit.document());
    c.setPosition(10);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
}

TEST(MarginsWindow, SlidersTabStopsAndOk)
{
    auto s = service();
    ScriptedPrompter prompter;
    const PrintSettings start = PrintSettings::read(s->db());
    MarginsWindow window(s->db(), start, prompter, QLatin1Char(','));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velk -  Configurazione margini stampa e font"));

    // A margin slider at 1110 twips shows 20 millimetres.
    child<QSlider>(window, "Slider1_2")->setValue(1110);
    EXPECT_EQ(child<QLineEdit>(window, "Text1_2")->text(), QStringLiteral("20"));

    // Tab stops 100, 100, 50, 60 entered in this order end as 100, 101, 102, 103; 600 is 500.
    const int typed[4] = {100, 100, 50, 60};
    for (int i = 0; i < 4; ++i)
        child<QScrollBar>(window, QStringLiteral("HScroll1_%1").arg(i).toLatin1().constData())->setValue(typed[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(child<QLabel>(window, QStringLiteral("Label2_%1").arg(i).toLatin1().constData())->text(),
                  QString::number(100 + i));

    // The separator slider only with the separator line.
    EXPECT_FALSE(child<QSlider>(window, "Slider1_4")->isEnabled());
    child<QCheckBox>(window, "Check1")->setChecked(true);
    EXPECT_TRUE(child<QSlider>(window, "Slider1_4")->isEnabled());
    child<QLineEdit>(window, "Text1_4")->setText(QStringLiteral("25"));
    child<QCheckBox>(window, "Check2")->setChecked(false);
    child<QCheckBox>(window, "Check3")->setChecked(true);

    child<QPushButton>(window, "Command1_0")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const PrintSettings stored = PrintSettings::read(s->db());
    EXPECT_EQ(stored.margins.left, 1110);
    EXPECT_EQ(stored.margins.top, start.margins.top);
    EXPECT_EQ(stored.tabStops, (std::array<int, 4>{{100, 101, 102, 103}}));
    EXPECT_TRUE(stored.separatorLine);
    EXPECT_EQ(stored.separatorLength, 25);
    EXPECT_FALSE(stored.doseColumn);
    EXPECT_TRUE(stored.doubleSpacing);
    EXPECT_EQ(window.settings().tabStops, stored.tabStops);
}

TEST(MarginsWindow, ATabStopPastFiveHundredComesBack)
{
    auto s = service();
    ScriptedPrompter prompter;
    MarginsWindow window(s->db(), PrintSettings::read(s->db()), prompter, QLatin1Char(','));
    auto *last = child<QScrollBar>(window, "HScroll1_3");
    last->setValue(600);
    EXPECT_EQ(last->value(), 500);
    EXPECT_EQ(child<QLabel>(window, "Label2_3")->text(), QStringLiteral("500"));
}

TEST(MarginsWindow, CancelAndResetWriteNothingButTheFontIsKeptAtOnce)
{
    auto s = service();
    ScriptedPrompter prompter;
    const PrintSettings start = PrintSettings::read(s->db());
    MarginsWindow window(s->db(), start, prompter, QLatin1Char(','));
    window.setFontChooser([](const ReportFont &current) {
        ReportFont f = current;
        f.name = QStringLiteral("Times New Roman");
        f.size = 14;
        f.italic = true;
        return std::optional<ReportFont>(f);
    });
    child<QSlider>(window, "Slider1_0")->setValue(300);
    child<QPushButton>(window, "Command1_1")->click(); // RESET
    EXPECT_EQ(child<QSlider>(window, "Slider1_0")->value(), start.margins.top);

    child<QPushButton>(window, "Command2")->click(); // cambia font
    EXPECT_EQ(PrintSettings::read(s->db()).font.name, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(child<QTextEdit>(window, "Text4")->toPlainText().contains(
        QStringLiteral("denominazione e grandezza: Times New Roman 14 corsivo")));

    child<QSlider>(window, "Slider1_0")->setValue(300);
    child<QPushButton>(window, "Command1_2")->click(); // CANCEL
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(PrintSettings::read(s->db()).margins.top, start.margins.top);
}

TEST(LogoWindow, ChosenLogoIsStoredAsAFullPathAndNoLogoSwitchesItOff)
{
    TempFolder folder;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = folder.file(QStringLiteral("studio.png"));
    ASSERT_TRUE(picture.save(file));
    auto s = service();
    ScriptedPrompter prompter;
    {
        LogoWindow window(*s, prompter, folder.file(QStringLiteral("logo")), folder.path());
        EXPECT_EQ(child<QLabel>(window, "Label1")->text(), QStringLiteral("Logo attualmente non selezionato"));
        prompter.reply(file);
        child<QPushButton>(window, "Command1_0")->click(); // LOAD
        EXPECT_EQ(child<QLabel>(window, "Label1")->text(),
                  QStringLiteral("il logo in uso è %1 dimensioni bytes %2").arg(file).arg(QFileInfo(file).size()));
        child<QPushButton>(window, "Command1_1")->click(); // OK
        EXPECT_TRUE(window.logoOn());
    }
    EXPECT_TRUE(s->record(1).switchOn);
    EXPECT_EQ(s->record(1).testo, file);
    {
        // Opened again, as after a restart: the same logo.
        LogoWindow window(*s, prompter, folder.file(QStringLiteral("logo")), folder.path());
        EXPECT_TRUE(child<QLabel>(window, "Label1")->text().startsWith(QStringLiteral("il logo in uso è ") + file));
        child<QPushButton>(window, "Command1_2")->click(); // NO LOGO
        EXPECT_FALSE(window.logoOn());
    }
    EXPECT_FALSE(s->record(1).switchOn);
    EXPECT_EQ(s->record(1).testo, QStringLiteral("none"));
}

TEST(PrinterWindow, OkRemembersThePrinterAndTheDialogSwitch)
{
    auto s = service();
    ScriptedPrompter prompter;
    {
        PrinterWindow window(*s, prompter, QStringLiteral("File PDF"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("  8.3 - Printers"));
        EXPECT_TRUE(child<QRadioButton>(window, "Option1_0")->isChecked()); // record 44 on
        child<QRadioButton>(window, "Option1_1")->setChecked(true);
        child<QPushButton>(window, "Command1")->click();
        EXPECT_EQ(window.current(), QStringLiteral("File PDF"));
    }
    EXPECT_TRUE(s->record(2).switchOn);
    EXPECT_EQ(s->record(2).testo, QStringLiteral("File PDF"));
    EXPECT_FALSE(s->record(44).switchOn);
}

TEST(PrinterWindow, CancelGoesBackToTheRememberedPrinter)
{
    auto s = service();
    ConfigRecord r = s->record(2);
    r.number = 2;
    r.switchOn = true;
    r.testo = QStringLiteral("File PDF");
    ASSERT_TRUE(s->writeRecord(r));
    ScriptedPrompter prompter;
    PrinterWindow window(*s, prompter, QStringLiteral("Laser studio"));
    child<QPushButton>(window, "Command2")->click();
    EXPECT_EQ(window.current(), QStringLiteral("File PDF"));
    EXPECT_TRUE(s->record(44).switchOn); // unchanged
}

TEST(PrintWindowsHelp, F1OfTheMarginsAndLogoWindowsOpensTheirPages)
{
    auto s = service();
    ScriptedPrompter prompter;
    TempFolder folder;
    MarginsWindow margins(s->db(), PrintSettings::read(s->db()), prompter, QLatin1Char(','));
    LogoWindow logo(*s, prompter, folder.file(QStringLiteral("logo")), folder.path());
    const std::pair<QDialog *, QString> windows[] = {{&margins, QStringLiteral("/help/margini.htm")},
                                                     {&logo, QStringLiteral("/help/logo.htm")}};
    for (const auto &[window, page] : windows) {
        FakeDesktop desktop;
        window->findChild<QAction *>(QStringLiteral("aiuto"))->trigger();
        EXPECT_TRUE(desktop.arguments(QStringLiteral("xdg-open")).value(0).endsWith(page));
    }
}
