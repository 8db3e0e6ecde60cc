#pragma once

#include <QByteArrayView>
#include <QString>

// A Commodore name in PETSCII as the C64 shows it in its start-up (upper case and graphics)
// character set: "HELLO" for 48 45 4C 4C 4F, "♠" for C1. Every byte reads as a character of its
// own, so two stored names never read alike: the codes that show a glyph another code shows too
// (60-7F as C0-DF, E0-FF as A0-BF) and the control codes read as U+E000 plus the byte, where the
// C64 fonts made for Unicode place them.
QString decodePetscii(QByteArrayView stored);
