/*
 * Turns bytes into a bit stream of adaptive tree codes. For each position packLzhuf looks up
 * earlier starts of the same three bytes, then writes either the byte itself or a match length
 * followed by its distance. One LzhufModel changes with each code, so an unpacker must start from
 * the same tree and update it in the same order.
 */
#include "media/containers/lzhufpacker.h"

#include "media/containers/lzhuf.h"

#include <QHash>
#include <QList>

namespace {

// Bits go out highest first, and up to seven wait in m_current until finish() pads them with zeros
// on the right: put(3, 5) and finish() give 0xA0.
class BitWriter
{
public:
    void put(int count, int value)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_current = (m_current << 1) | ((value >> i) & 1);
            if (++m_count == 8) {
                m_bytes.append(char(m_current));
                m_current = m_count = 0;
            }
        }
    }

    QByteArray finish()
    {
        if (m_count > 0) {
            m_bytes.append(char(m_current << (8 - m_count)));
        }
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    int m_current = 0;
    int m_count = 0;
};

// The code's path from the root: a leaf's place in the tree and each node above it, each the
// second child of its parent (a 1) when odd.
void putCode(BitWriter &out, LzhufModel &model, int code)
{
    QList<int> bits;
    for (int node = model.parent(code + LzhufModel::nodes); node != LzhufModel::root; node = model.parent(node)) {
        bits.prepend(node & 1);
    }
    for (const int bit : bits) {
        out.put(1, bit);
    }
    // The update comes after the path is written, since a reader can change its tree only once it
    // has decoded the code.
    model.update(code);
}

// The distance's upper six bits as the first code of theirs, the lower six as they are.
void putDistance(BitWriter &out, int distance)
{
    const int upper = distance >> 6;
    int byte = 0;
    // The search ends only if some byte maps to these upper bits, so the distance must fit twelve
    // bits.
    while (LzhufModel::upperBits(byte) != upper) {
        ++byte;
    }
    const int length = LzhufModel::upperCodeLength(byte);
    out.put(length, byte >> (8 - length));
    out.put(6, distance & 0x3F);
}

} // namespace

QByteArray packLzhuf(QByteArrayView bytes)
{
    LzhufModel model;
    BitWriter out;
    QHash<quint32, QList<qsizetype>> seen; // three bytes -> the last places they started
    const auto key = [&bytes](qsizetype at) {
        return quint32(quint8(bytes[at])) << 16 | quint32(quint8(bytes[at + 1])) << 8 | quint8(bytes[at + 2]);
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype bestLength = 0;
        qsizetype bestFrom = 0;
        if (at + 3 <= bytes.size()) {
            for (const qsizetype from : seen.value(key(at))) {
                if (at - from > LzhufModel::window - LzhufModel::lookahead) {
                    continue;
                }
                qsizetype length = 0;
                // A match may run on past its own start, so a run of one byte matches from one
                // place back.
                while (length < LzhufModel::lookahead && at + length < bytes.size() &&
                       bytes[from + length] == bytes[at + length]) {
                    ++length;
                }
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                }
            }
        }
        const qsizetype step = bestLength > LzhufModel::threshold ? bestLength : 1;
        if (step > 1) {
            // Codes up to 255 are plain bytes; the shortest match, threshold + 1 bytes long,
            // becomes 256.
            putCode(out, model, int(255 - LzhufModel::threshold + bestLength));
            putDistance(out, int(at - bestFrom - 1));
        } else {
            putCode(out, model, quint8(bytes[at]));
        }
        // Places inside a match are entered too, newest first, so equal lengths keep the nearest
        // one.
        for (qsizetype k = 0; k < step; ++k, ++at) {
            if (at + 3 <= bytes.size()) {
                QList<qsizetype> &places = seen[key(at)];
                places.prepend(at);
                if (places.size() > 8) {
                    places.removeLast();
                }
            }
        }
    }
    return out.finish();
}
