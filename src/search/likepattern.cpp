#include "search/likepattern.h"

#include "search/casefold.h"

namespace {

constexpr char32_t anyRun = 0xFFFFFFFF;
constexpr char32_t anyOne = 0xFFFFFFFE;
constexpr char32_t replacement = 0xFFFD;

// The code point at position i, read whole when it is a surrogate pair; i moves past it.
char32_t next(QStringView text, qsizetype &i)
{
    const QChar first = text[i++];
    if (first.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, text[i++]);
    }
    return first.unicode();
}

// The same for UTF-8; a malformed sequence reads as one replacement character.
char32_t next(QByteArrayView text, qsizetype &i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    if (lead < 0xC0) {
        return replacement;
    }
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t character = lead & (0x3F >> more);
    for (; more > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; --more) {
        character = (character << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return more == 0 ? character : replacement;
}

} // namespace

LikePattern::LikePattern(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const char32_t character = next(pattern, i);
        if (character == U'*') {
            if (m_tokens.empty() || m_tokens.back() != anyRun) {
                m_tokens.push_back(anyRun);
            }
        } else if (character == U'?') {
            m_tokens.push_back(anyOne);
        } else {
            m_tokens.push_back(foldedCase(character));
        }
    }
}

bool LikePattern::matches(QStringView text) const
{
    return matchesText(text);
}

bool LikePattern::matchesUtf8(QByteArrayView text) const
{
    return matchesText(text);
}

template <typename Text>
bool LikePattern::matchesText(Text text) const
{
    // Greedy matching that, on a mismatch, lets the last "*" take one more character: linear for
    // a pattern with one "*", and never worse than tokens x characters.
    std::size_t token = 0;
    qsizetype at = 0;
    std::size_t starToken = 0;
    qsizetype starAt = -1;
    while (at < text.size()) {
        if (token < m_tokens.size() && m_tokens[token] == anyRun) {
            starToken = ++token;
            starAt = at;
            continue;
        }
        qsizetype after = at;
        const char32_t character = next(text, after);
        if (token < m_tokens.size() && (m_tokens[token] == anyOne || m_tokens[token] == foldedCase(character))) {
            ++token;
            at = after;
            continue;
        }
        if (starAt < 0) {
            return false;
        }
        next(text, starAt); // the "*" takes the character it stood before
        token = starToken;
        at = starAt;
    }
    while (token < m_tokens.size() && m_tokens[token] == anyRun) {
        ++token;
    }
    return token == m_tokens.size();
}
