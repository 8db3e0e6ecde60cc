#include "search/indexquery.h"

#include "search/casefold.h"

#include <QStringList>

#include <algorithm>

// The printable ASCII characters whose letter case the index folds as the search does: the index
// folds A to Z and nothing else into ASCII, so a letter that some other character folds to (the
// Kelvin sign to "k", the long s to "s") is left out, found once from the fold table itself.
const std::array<bool, 128> &indexedCharacters()
{
    static const std::array<bool, 128> indexed = [] {
        std::array<bool, 128> characters{};
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            characters[c] = true;
        }
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (const char32_t folded = foldedCase(c); folded < 0x80) {
                characters[folded] = false;
                characters[QChar::toUpper(folded)] = false;
            }
        }
        return characters;
    }();
    return indexed;
}

QString namePrefixOf(QStringView pattern)
{
    const std::array<bool, 128> &indexed = indexedCharacters();
    const auto end = std::find_if(pattern.begin(), pattern.end(), [&](QChar c) {
        return c.unicode() >= 0x80 || !indexed[c.unicode()] || c == u'*' || c == u'?';
    });
    return pattern.first(end - pattern.begin()).toString();
}

QString indexQueryOf(QStringView pattern)
{
    const std::array<bool, 128> &indexed = indexedCharacters();
    QStringList trigrams;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const char16_t c = i < pattern.size() ? pattern[i].unicode() : u'*';
        if (c < 0x80 && indexed[c] && c != u'*' && c != u'?') {
            continue;
        }
        // Trigrams side by side, the last one ending with the run, cover every character of it.
        // A row holding them all is nearly always a hit too (every row found is checked), and each
        // trigram more would cost the index another list of rows to intersect.
        const auto add = [&](qsizetype at) {
            QString trigram = pattern.mid(at, 3).toString().toLower();
            if (!trigrams.contains(trigram)) {
                trigrams.append(std::move(trigram));
            }
        };
        for (qsizetype at = runStart; at + 3 <= i; at += 3) {
            add(at);
        }
        if (i - runStart > 3 && (i - runStart) % 3 != 0) {
            add(i - 3);
        }
        runStart = i + 1;
    }
    for (QString &trigram : trigrams) {
        trigram = QLatin1Char('"') + trigram.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    return trigrams.join(QStringLiteral(" AND "));
}
