#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Packs bytes as Teledisk's advanced compression does (LZHUF: see media/containers/lzhuf.h), for
// the fixtures no Debian tool writes: the same adaptive tree as the reader's, each byte or match
// coded by its path from the tree's root, greedy matches found through the last few places each
// three bytes were met.
QByteArray packLzhuf(QByteArrayView bytes);
