#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <vector>

// A search pattern as the catalog's Like comparison reads it: "*" stands for any run of
// characters (none included), "?" for any one character, and every other character, "%", "_",
// "[", "\" and quotes among them, for itself. Letter case is ignored for every letter, so "Ä"
// matches "ä" and "readme.*" matches "README.TXT".
class LikePattern final
{
public:
    explicit LikePattern(QStringView pattern);

    bool matches(QStringView text) const;
    // The same for text in UTF-8, as the engine holds it.
    bool matchesUtf8(QByteArrayView text) const;

private:
    template <typename Text>
    bool matchesText(Text text) const;

    // Case-folded code points; the two wildcards take values no character has.
    std::vector<char32_t> m_tokens;
};
