#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextOption>

// The RTF reader's parser and the state it keeps, shared by the reader's two outputs (a
// document and plain text). Not for use outside the reader.

struct RtfCharState {
    int font = -1; // number in the font table; -1: none given
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0; // 1 superscript, -1 subscript
    int color = 0;    // index in the colour table; 0 is the automatic colour
    int background = 0;

    bool operator==(const RtfCharState &) const = default;
};

struct RtfTabStop {
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;

    bool operator==(const RtfTabStop &) const = default;
};

struct RtfParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<RtfTabStop> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab; // set by \tqr \tqc \tqdec for the next \tx
    int leftIndent = 0;                                      // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;

    bool operator==(const RtfParaState &) const = default;
};

enum class RtfDestination { Text, FontTable, ColorTable, Skip };

struct RtfGroupState {
    RtfCharState chars;
    RtfParaState para;
    RtfDestination destination = RtfDestination::Text;
    int unicodeSkip = 1;
};

struct RtfTables {
    QHash<int, QString> fonts;
    QList<QColor> colors; // an invalid colour is the automatic one
};

// Receives what the parser makes out of the RTF.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    virtual void text(const QString &text, const RtfCharState &chars) = 0;
    /// Ends the current paragraph with these formats and starts the next.
    virtual void paragraph(const RtfParaState &para, const RtfCharState &chars) = 0;
    /// Gives the last paragraph its formats.
    virtual void finish(const RtfParaState &para, const RtfCharState &chars) = 0;
};

/// Reads the whole input once, telling the sink what it finds and filling the tables.
void parseRtf(QStringView input, RtfSink &sink, RtfTables &tables);
