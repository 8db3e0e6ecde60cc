#pragma once

#include "search/searchhits.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// A hit as the results list shows it: the name filled with spaces to 12 characters (a longer
// name is left whole), TAB, "on disk " or "in file ", TAB, the disk's or the archive's name:
// "README.TXT  \ton disk \tGames 1".
QString resultLine(const SearchHit &hit);

// The hits' numbers in the order of their lines: by the whole text of the lines, ascending,
// ignoring letter case; of two lines that differ only in case, the one found first comes first.
// A long list is sorted on a few threads side by side.
std::vector<quint32> lineOrder(const SearchHits &hits);

// Numbers that order texts as their letters do, letter case ignored, equal texts equal: each
// distinct text is kept once, however many hits name it.
class TextRanks final
{
public:
    // The text's number, the same for the same text.
    quint32 add(QStringView text);
    // Each added text's rank by its number.
    std::vector<qint64> ranks() const;

private:
    QStringList m_texts;
    QHash<QString, quint32> m_numbers;
};

// A time stamp's digits as one number ("1998-03-03 14:07:00" is 19980303140700), which orders
// the stamps as their times.
qint64 stampDigits(QStringView stamp);
