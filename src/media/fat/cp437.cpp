#include "media/fat/cp437.h"

#include <iterator>

namespace {

// Code page 437 as DOS shows it: the control codes are the graphic symbols of the PC's character
// set, and 0x00 (never part of a sound name) reads as a blank.
constexpr char16_t table[] = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                             u" !\"#$%&'()*+,-./0123456789:;<=>?"
                             u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                             u"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                             u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                             u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                             u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                             u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"; // the last, 0xFF, is a no-break space
static_assert(std::size(table) == 257);                                // 256 characters and the terminating zero

} // namespace

QString decodeCp437(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        text[i] = QChar(table[static_cast<uchar>(bytes[i])]);
    }
    return text;
}
