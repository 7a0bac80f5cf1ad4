// libFuzzer target for the RTF reader, built and run by scripts/fuzz-rtf.sh.
//
// Besides surviving any input, whatever the reader makes of it must hold together:
// the plain-text path agrees with the document path, the writer's output is ASCII, reads
// back to the same text and, written again, to the very same RTF.
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qUtf8Printable(a), qUtf8Printable(b));
    std::abort();
}

void check(QStringView rtf)
{
    QTextDocument document;
    RtfReader::read(rtf, document);
    const QString text = document.toPlainText();
    const QString plain = RtfReader::toPlainText(rtf);
    if (plain != text)
        fail("plain text differs from the document's text", plain, text);

    const QString written = RtfWriter::write(document);
    for (const QChar c : written)
        if (c.unicode() >= 0x80)
            fail("the writer wrote a character above 0x7F", written, QString());

    QTextDocument back;
    RtfReader::read(QStringView(written), back);
    if (back.toPlainText() != text)
        fail("the written RTF reads back to another text", back.toPlainText(), text);
    const QString again = RtfWriter::write(back);
    if (again != written)
        fail("writing what was read back gives other RTF", again, written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // As the bytes of a file, and as text already decoded (a stored report).
    check(QStringView(RtfReader::decode(bytes)));
    check(QStringView(QString::fromUtf8(bytes)));
    QTextDocument fromBytes;
    RtfReader::read(bytes, fromBytes);
    return 0;
}
