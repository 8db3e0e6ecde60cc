#include "platform/cp437.h"

#include <iterator>

namespace {

// Code page 437 as DOS shows it: the control codes are the graphic symbols of the PC's character
// set; 0x00, which has no glyph, is the caller's.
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

QString decodeCp437(QByteArrayView bytes, QChar nul)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(bytes[i]);
        text[i] = byte == 0 ? nul : QChar(table[byte]);
    }
    return text;
}
