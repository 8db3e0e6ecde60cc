#include "media/hfs/macroman.h"

#include <iterator>

namespace {

// 80 to FF, as Apple maps them (DB is the euro sign since Mac OS 8.5, F0 the Apple logo in the
// private use area).
constexpr char16_t upperHalf[] =
    u"ÄÅÇÉÑÖÜáàâäãåçéè"                                                                       // 80
    u"êëíìîïñóòôöõúùûü"                                                                       // 90
    u"\u2020\u00B0\u00A2\u00A3\u00A7\u2022\u00B6ß\u00AE\u00A9\u2122\u00B4\u00A8\u2260ÆØ"      // A0
    u"\u221E\u00B1\u2264\u2265\u00A5\u00B5\u2202\u2211\u220F\u03C0\u222B\u00AA\u00BA\u03A9æø" // B0
    u"\u00BF\u00A1\u00AC\u221A\u0192\u2248\u2206\u00AB\u00BB\u2026\u00A0ÀÃÕ\u0152\u0153"      // C0
    u"\u2013\u2014\u201C\u201D\u2018\u2019÷\u25CAÿ\u0178\u2044\u20AC\u2039\u203A\uFB01\uFB02" // D0
    u"\u2021\u00B7\u201A\u201E\u2030ÂÊÁËÈÍÎÏÌÓÔ"                                              // E0
    u"\uF8FFÒÚÛÙ\u0131\u02C6\u02DC\u00AF\u02D8\u02D9\u02DA\u00B8\u02DD\u02DB\u02C7"           // F0
    ;
static_assert(std::size(upperHalf) == 129);

} // namespace

QString decodeMacRoman(QByteArrayView stored)
{
    QString name;
    name.reserve(stored.size());
    for (const char byte : stored) {
        const auto code = uchar(byte);
        name.append(code < 0x80 ? QChar(code) : QChar(upperHalf[code - 0x80]));
    }
    return name;
}
