#pragma once

#include <QChar>

// The case-folded form of a character, with A to Z answered at once: almost every character
// the search compares is ASCII, and the general table lives out of line.
inline char32_t foldedCase(char32_t character)
{
    if (character < 0x80) {
        return character >= U'A' && character <= U'Z' ? character + (U'a' - U'A') : character;
    }
    return QChar::toCaseFolded(character);
}
