// 8. A stored report read into the report view: the RTF reader filling a document with a
// layout, as the main window's text view and the report window have, for reports of
// growing length (a report of 100,000 paragraphs must not freeze the program). The
// baseline is Qt reading the same text as plain text into the same kind of document, so
// the ratio is the cost of the formats, and the figures per paragraph show whether the
// reading stays linear.

#include "BenchMain.h"
#include "RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

// A report as the program stores it: a font and a colour table, a bold heading, a
// calendar line with tabs per paragraph.
QString report(int paragraphs)
{
    QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\pard\\tx2000\\tx4000\\f0\\fs24{\\b | calendario\\tab posologia |}\\par\n");
    for (int i = 0; i < paragraphs; ++i)
        rtf += QStringLiteral("luned\\'ec %1 marzo\\tab 1 compressa\\tab 5 mg\\par\n").arg(i % 31 + 1);
    rtf += QStringLiteral("{\\cf1 prossimo controllo: 30/03/2026}\\par}");
    return rtf;
}

QString plain(int paragraphs)
{
    QString text = QStringLiteral("| calendario\tposologia |\n");
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("lunedì %1 marzo\t1 compressa\t5 mg\n").arg(i % 31 + 1);
    return text + QStringLiteral("prossimo controllo: 30/03/2026\n");
}

void read(benchmark::State &state, bool rtf)
{
    const int paragraphs = int(state.range(0));
    const QString text = rtf ? report(paragraphs) : plain(paragraphs);
    QTextDocument document;
    document.documentLayout(); // laid out as in a text view
    for (auto _ : state) {
        if (rtf)
            RichText::load(text, document);
        else
            document.setPlainText(text);
        benchmark::DoNotOptimize(document.blockCount());
    }
    if (document.blockCount() < paragraphs)
        state.SkipWithError("paragraphs lost");
    state.SetItemsProcessed(state.iterations() * paragraphs);
}

void velk(benchmark::State &state)
{
    read(state, true);
}

void plainText(benchmark::State &state)
{
    read(state, false);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv, [](QString *) {
        const bool smoke = benchOptions().smoke;
        for (auto *b : {benchmark::RegisterBenchmark("rtf/velk", velk),
                        benchmark::RegisterBenchmark("rtf/plain-text", plainText)}) {
            b->Arg(1000)->Arg(smoke ? 2000 : 100000)->Unit(benchmark::kMillisecond);
            iterations(b, smoke ? 0 : 3);
        }
        return true;
    });
}
