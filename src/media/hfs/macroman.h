#pragma once

#include <QByteArrayView>
#include <QString>

// A name in Mac OS Roman, the Macintosh's character set: the lower half is ASCII's, the upper
// half accented letters and symbols ("Caf\x8E" reads "Café"). Every byte is a character of its
// own, so two stored names never read alike.
QString decodeMacRoman(QByteArrayView stored);
