#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// LZSS with adaptive Huffman coding, as Okumura and Yoshizaki published it (LZHUF, 1988) and as
// Teledisk's "advanced compression" packs an image: a window of 4,096 bytes (blanks at first),
// matches of 3 to 60 bytes, a Huffman tree of 314 codes (256 bytes and 58 lengths) that adapts
// after each code, and each match's distance as a fixed prefix code for its upper six bits and
// six bits as they are. Bits go most significant first.
class LzhufModel final
{
public:
    static constexpr int window = 4096;
    static constexpr int lookahead = 60;
    static constexpr int threshold = 2;
    static constexpr int codes = 256 - threshold + lookahead; // bytes, then lengths 3 to 60
    static constexpr int nodes = codes * 2 - 1;
    static constexpr int root = nodes - 1;

    LzhufModel();

    // Counts the code once more, keeping the tree in order of frequency.
    void update(int code);

    // The tree: the children of a node are son(n) and son(n) + 1 (read by a 0 and a 1 bit), a
    // leaf's value at or past `nodes` is its code plus nodes; parent(n) for nodes and for
    // code + nodes.
    int son(int node) const { return m_son[node]; }
    int parent(int node) const { return m_parent[node]; }

    // The distance's upper six bits by the first byte of its code, and the length of that code.
    static int upperBits(int byte);
    static int upperCodeLength(int byte);

private:
    void rebuild();

    std::array<quint16, nodes + 1> m_freq{};
    std::array<int, nodes + codes> m_parent{};
    std::array<int, nodes> m_son{};
};

// The bytes LZHUF packed, at most maxBytes of them; as many as the packed bits give, the last
// code cut off by the end of the input dropped.
QByteArray unpackLzhuf(QByteArrayView packed, qint64 maxBytes);
