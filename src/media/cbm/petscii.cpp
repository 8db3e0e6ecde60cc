/*
 * Turns the bytes of a stored name into Unicode one at a time. Codes 20 to 5F are mostly ASCII, A1
 * to DF come from two tables, and the rest go to the private use area, so no byte is dropped or
 * refused.
 */
#include "media/cbm/petscii.h"

#include <array>

namespace {

// The glyphs of A1-BF and C0-DF: block elements, box drawing and the legacy computing symbols.
constexpr std::array<char32_t, 31> blocks = {
    U'▌', U'▄',          U'▔', U'▁', U'▏', U'\U0001FB95', U'▕',          U'\U0001FB8F',
    U'◤', U'\U0001FB87', U'├', U'▗', U'└', U'┐',          U'▂',          U'┌',
    U'┴', U'┬',          U'┤', U'▎', U'▍', U'\U0001FB88', U'\U0001FB82', U'\U0001FB83',
    U'▃', U'\U0001FB7F', U'▖', U'▝', U'┘', U'▘',          U'▚',
};
// Both tables are indexed by the code less the first of its range, so C1 is entry 1, the spade.
// The order of the entries must not change.
constexpr std::array<char32_t, 32> graphics = {
    U'─',          U'♠',          U'\U0001FB72', U'\U0001FB78', U'\U0001FB77', U'\U0001FB76', U'\U0001FB7A',
    U'\U0001FB71', U'\U0001FB74', U'╮',          U'╰',          U'╯',          U'\U0001FB7C', U'╲',
    U'╱',          U'\U0001FB7D', U'\U0001FB7E', U'●',          U'\U0001FB7B', U'♥',          U'\U0001FB70',
    U'╭',          U'╳',          U'○',          U'♣',          U'\U0001FB75', U'♦',          U'┼',
    U'\U0001FB8C', U'│',          U'π',          U'◥',
};

char32_t petsciiCharacter(uchar code)
{
    // These three lie within the ASCII range tested below, so they must be picked out first.
    switch (code) {
    case 0x5C:
        return U'£';
    case 0x5E:
        return U'↑';
    case 0x5F:
        return U'←';
    default:
        break;
    }
    if (code >= 0x20 && code <= 0x5F) {
        return code; // digits, punctuation and the upper-case letters are ASCII's
    }
    if (code >= 0xA1 && code <= 0xBF) {
        return blocks[code - 0xA1];
    }
    if (code >= 0xC0 && code <= 0xDF) {
        return graphics[code - 0xC0];
    }
    // The byte stays readable in the result: 0D becomes U+E00D.
    return 0xE000 + code;
}

} // namespace

QString decodePetscii(QByteArrayView stored)
{
    QString name;
    name.reserve(stored.size());
    for (const char byte : stored) {
        const char32_t character = petsciiCharacter(uchar(byte));
        // A character above U+FFFF takes two UTF-16 units, as A6 does, so the string can be longer
        // than the stored name.
        name.append(QString::fromUcs4(&character, 1));
    }
    return name;
}
