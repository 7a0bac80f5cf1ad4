#pragma once

#include <QChar>

/// Windows code page 1252, the code page of the RTF the program reads and writes.
namespace CodePage1252 {

/// The character of a byte; a null QChar for the five bytes the code page leaves undefined.
QChar decode(unsigned char byte);

/// The byte of a character, or -1 when the code page has none (0x00-0x7F are themselves).
int encode(QChar c);

} // namespace CodePage1252
