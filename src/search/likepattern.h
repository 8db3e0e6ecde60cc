#pragma once

#include <QString>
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

private:
    // Case-folded code points; the two wildcards take values no character has.
    std::vector<char32_t> m_tokens;
};
