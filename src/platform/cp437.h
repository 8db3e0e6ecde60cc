#pragma once

#include <QByteArrayView>
#include <QString>

// The symbol for null (U+2400), the glyph an archive's names show a NUL as.
inline constexpr QChar nulSymbol{0x2400};

// Text stored in the PC's original character set (names on DOS diskettes, in ZIP archives), as
// Unicode: every byte as the glyph the PC shows for it, the control codes included. A NUL has
// none and reads as nul: a blank, as in a DOS name, which never holds one, unless the caller
// shows it another way (nulSymbol).
QString decodeCp437(QByteArrayView bytes, QChar nul = QChar(u' '));
