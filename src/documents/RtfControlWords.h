#pragma once

#include <QString>

/// What the RTF reader does with a control word it knows.
enum class RtfWord {
    Rtf,
    FontTable,
    ColorTable,
    SkipDestination,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    StrikeDouble,
    Hidden,
    Font,
    FontSize,
    Color,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    TabPosition,
    BarTab,
    TabRight,
    TabCenter,
    TabDecimal,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Par,
    Line,
    Tab,
    Cell,
    Character,
    Unicode,
    UnicodeSkip,
    DefaultFont,
    Binary,
    Red,
    Green,
    Blue,
};

/// A control word the RTF reader knows.
struct RtfControlWord {
    RtfWord word;
    char16_t character = 0; // for RtfWord::Character
};

/// The control word of this name; nullptr for a word the reader ignores.
const RtfControlWord *findRtfControlWord(const QString &name);
