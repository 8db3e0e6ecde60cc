/*
 * Computes the checksum bit by bit, without a table.
 */
#include "archives/archivebytes.h"

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0U - 1 is all ones, so a set low bit lets the polynomial through.
            crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
        }
    }
    return ~crc;
}
