#include "media/containers/lzhuf.h"

#include <algorithm>

namespace {

// The length of the prefix code of a distance's upper six bits: 3 bits for 0, 4 for 1 to 3, 5 for
// 4 to 11, 6 for 12 to 23, 7 for 24 to 47, 8 for 48 to 63; the codes follow one another in that
// order, so a byte that starts with a code of length n is one of 2^(8 - n) such bytes.
struct UpperCode
{
    int upper;
    int length;
};

constexpr std::array<UpperCode, 256> upperCodes()
{
    std::array<UpperCode, 256> table{};
    int byte = 0;
    for (int upper = 0; upper < 64; ++upper) {
        const int length = upper < 1 ? 3 : upper < 4 ? 4 : upper < 12 ? 5 : upper < 24 ? 6 : upper < 48 ? 7 : 8;
        for (int n = 0; n < 1 << (8 - length); ++n) {
            table[byte++] = {upper, length};
        }
    }
    return table;
}

constexpr std::array<UpperCode, 256> upperTable = upperCodes();

constexpr quint16 maxFrequency = 0x8000;

// Bits most significant first; reading past the end throws End.
class BitReader
{
public:
    struct End
    {};

    explicit BitReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    int bit()
    {
        if (m_left == 0) {
            if (m_at >= m_bytes.size()) {
                throw End{};
            }
            m_current = quint8(m_bytes[m_at++]);
            m_left = 8;
        }
        --m_left;
        return (m_current >> m_left) & 1;
    }

    int bits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 1) | bit();
        }
        return value;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    int m_current = 0;
    int m_left = 0;
};

} // namespace

LzhufModel::LzhufModel()
{
    for (int i = 0; i < codes; ++i) {
        m_freq[i] = 1;
        m_son[i] = i + nodes;
        m_parent[i + nodes] = i;
    }
    for (int i = 0, j = codes; j <= root; i += 2, ++j) {
        m_freq[j] = quint16(m_freq[i] + m_freq[i + 1]);
        m_son[j] = i;
        m_parent[i] = m_parent[i + 1] = j;
    }
    m_freq[nodes] = 0xFFFF; // a guard the search in update() stops at
    m_parent[root] = 0;
}

void LzhufModel::rebuild()
{
    // Halve the leaves' counts and gather them at the start.
    int j = 0;
    for (int i = 0; i < nodes; ++i) {
        if (m_son[i] >= nodes) {
            m_freq[j] = quint16((m_freq[i] + 1) / 2);
            m_son[j] = m_son[i];
            ++j;
        }
    }
    // Join them again, each new node put where its count keeps the order.
    for (int i = 0, j = codes; j < nodes; i += 2, ++j) {
        const quint16 f = quint16(m_freq[i] + m_freq[i + 1]);
        int k = j - 1;
        while (f < m_freq[k]) {
            --k;
        }
        ++k;
        std::copy_backward(m_freq.begin() + k, m_freq.begin() + j, m_freq.begin() + j + 1);
        m_freq[k] = f;
        std::copy_backward(m_son.begin() + k, m_son.begin() + j, m_son.begin() + j + 1);
        m_son[k] = i;
    }
    for (int i = 0; i < nodes; ++i) {
        const int k = m_son[i];
        m_parent[k] = i;
        if (k < nodes) {
            m_parent[k + 1] = i;
        }
    }
}

void LzhufModel::update(int code)
{
    if (m_freq[root] == maxFrequency) {
        rebuild();
    }
    int c = m_parent[code + nodes];
    do {
        const quint16 k = ++m_freq[c];
        // Move the node past those of a smaller count, swapping it with the last of them.
        int l = c + 1;
        if (k > m_freq[l]) {
            while (k > m_freq[++l]) {
            }
            --l;
            m_freq[c] = m_freq[l];
            m_freq[l] = k;
            const int i = m_son[c];
            m_parent[i] = l;
            if (i < nodes) {
                m_parent[i + 1] = l;
            }
            const int j = m_son[l];
            m_son[l] = i;
            m_parent[j] = c;
            if (j < nodes) {
                m_parent[j + 1] = c;
            }
            m_son[c] = j;
            c = l;
        }
    } while ((c = m_parent[c]) != 0);
}

int LzhufModel::upperBits(int byte)
{
    return upperTable[byte].upper;
}

int LzhufModel::upperCodeLength(int byte)
{
    return upperTable[byte].length;
}

QByteArray unpackLzhuf(QByteArrayView packed, qint64 maxBytes)
{
    LzhufModel model;
    BitReader in(packed);
    std::array<char, LzhufModel::window> text{};
    std::fill(text.begin(), text.end() - LzhufModel::lookahead, ' ');
    int r = LzhufModel::window - LzhufModel::lookahead;
    QByteArray out;
    const auto put = [&](char byte) {
        out.append(byte);
        text[r] = byte;
        r = (r + 1) & (LzhufModel::window - 1);
    };
    try {
        while (out.size() < maxBytes) {
            int node = model.son(LzhufModel::root);
            while (node < LzhufModel::nodes) {
                node = model.son(node + in.bit());
            }
            const int code = node - LzhufModel::nodes;
            model.update(code);
            if (code < 256) {
                put(char(code));
                continue;
            }
            // A match: its distance back, then its length.
            int byte = in.bits(8);
            const int upper = LzhufModel::upperBits(byte);
            for (int extra = LzhufModel::upperCodeLength(byte) - 2; extra > 0; --extra) {
                byte = (byte << 1) | in.bit();
            }
            const int distance = (upper << 6) | (byte & 0x3F);
            const int from = (r - distance - 1) & (LzhufModel::window - 1);
            const int length = code - 255 + LzhufModel::threshold;
            for (int k = 0; k < length && out.size() < maxBytes; ++k) {
                put(text[(from + k) & (LzhufModel::window - 1)]);
            }
        }
    } catch (const BitReader::End &) {
        // The input's last bits pad its last byte; what they began is no code.
    }
    return out;
}
