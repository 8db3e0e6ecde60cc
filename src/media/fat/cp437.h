#pragma once

#include <QByteArrayView>
#include <QString>

// Text stored in the PC's original character set (names on DOS diskettes), as Unicode.
QString decodeCp437(QByteArrayView bytes);
