#include "HtmlPageFixture.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

QString composedPage()
{
    const HtmlLayout layout = factoryLayout();
    HtmlPageInputs in = inputs();
    in.storedInr = {2.4f, 2.6f, 2.2f};
    HtmlPage page(layout, in);
    const QList<HtmlCalendarRow> rows = {
        {QStringLiteral("lunedì 2 marzo"), QStringLiteral("sospendere il trattamento"), QStringLiteral("0.gif"), true},
        {QStringLiteral("martedì 3 marzo"), QStringLiteral("un quarto di comp."), QStringLiteral("q.gif"), false},
        {QStringLiteral("mercoledì 4 marzo"), QStringLiteral("una comp."), QStringLiteral("1c.gif"), false}};
    QString html;
    EXPECT_TRUE(page.compose(rows, true, QStringLiteral("prossimo controllo: venerdì 6 marzo"), html));
    return html;
}

bool load(QWebEngineView &view, const QString &html)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A file base lets the page show the shipped pictures.
    view.setHtml(html, QUrl::fromLocalFile(qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/resources/")));
    loop.exec();
    return ok;
}

QVariant run(QWebEngineView &view, const QString &script)
{
    QEventLoop loop;
    QVariant result;
    view.page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

} // namespace

TEST(ReportPageInBrowser, ChartDrawsItsBandAndPointsAndThePagePrints)
{
    QWebEngineView view;
    view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view.resize(800, 900);
    view.show();
    ASSERT_TRUE(load(view, composedPage()));

    // the band: one box 15 pixels from the top, 15 high (range 2-3)
    const QVariant band = run(view, QStringLiteral(
        "Array.from(document.querySelectorAll('#myCanvas div')).filter(d => d.style.top == '15px' && "
        "d.style.height == '15px').length"));
    EXPECT_EQ(band.toInt(), 1);
    // four values (three stored, oldest first, then the new one): four 3 x 3 points
    const QVariant points = run(view, QStringLiteral(
        "Array.from(document.querySelectorAll('#myCanvas div')).filter(d => d.style.width == '3px' && "
        "d.style.height == '3px').length"));
    EXPECT_EQ(points.toInt(), 4);
    EXPECT_EQ(run(view, QStringLiteral("document.querySelectorAll('img').length")).toInt(), 2);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("referto.pdf"));
    QEventLoop loop;
    bool printed = false;
    QObject::connect(view.page(), &QWebEnginePage::pdfPrintingFinished, &loop, [&](const QString &, bool ok) {
        printed = ok;
        loop.quit();
    });
    view.page()->printToPdf(pdf);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(printed);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished();
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("sospendere il trattamento"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("mercoledì 4 marzo"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("prossimo controllo: venerdì 6 marzo")));
    EXPECT_TRUE(out.contains(QStringLiteral("Sig. ROSSI MARIO")));
}
