#pragma once

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

// What the statements of the Files table share: the catalog's and the walk's (catalog/files.cpp,
// catalog/filerows.cpp).
namespace FileStatements {

// TimeStamp is stored as local time text.
inline const QString timeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The engine takes a bounded number of parameters in one statement: rows named by their FileIDs
// are changed this many a statement.
constexpr qsizetype idsAtOnce = 500;

// column := ? for the rows of that many FileIDs.
inline QString setText(const char *column, qsizetype rows)
{
    return QStringLiteral("UPDATE Files SET %1 = ? WHERE FileID IN (").arg(QLatin1String(column)) +
           QStringList(rows, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

// column := value for the rows, idsAtOnce of them a statement, those of a whole one through chunk.
inline void setFor(const Catalog &catalog, CatalogStatements::RowStatement &chunk, const char *column,
                   const QList<qint64> &fileIds, qint64 value)
{
    for (qsizetype first = 0; first < fileIds.size(); first += idsAtOnce) {
        const qsizetype rows = std::min(idsAtOnce, fileIds.size() - first);
        std::optional<CatalogStatements::RowStatement> partial;
        CatalogStatements::RowStatement &query =
            rows == idsAtOnce ? chunk : partial.emplace(catalog, setText(column, rows));
        query.bind(0, value);
        for (qsizetype at = 0; at < rows; ++at) {
            query.bind(int(at) + 1, fileIds.at(first + at));
        }
        query.execute();
    }
}

// A time stamp's text, "yyyy-MM-dd HH:mm:ss", written by hand: the formatter of the format text
// costs more than the rest of a row's insert. Nothing for a stamp not valid or whose year is not
// of four digits, which the formatter writes.
using StampDigits = std::array<char, 19>;

inline std::optional<StampDigits> stampDigits(const QDateTime &stamp)
{
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    if (!stamp.isValid() || date.year() < 1000 || date.year() > 9999) {
        return std::nullopt;
    }
    StampDigits digits = {'y', 'y', 'y', 'y', '-', 'M', 'M', '-', 'd', 'd',
                          ' ', 'H', 'H', ':', 'm', 'm', ':', 's', 's'};
    const auto put = [&digits](int at, int value, int width) {
        for (int place = at + width - 1; place >= at; --place, value /= 10) {
            digits[place] = char('0' + value % 10);
        }
    };
    put(0, date.year(), 4);
    put(5, date.month(), 2);
    put(8, date.day(), 2);
    put(11, time.hour(), 2);
    put(14, time.minute(), 2);
    put(17, time.second(), 2);
    return digits;
}

// Rows in the order they were added. Sorted here rather than by the engine: the disk's rows come
// by an index of the disk, and the engine would sort them in a temporary b-tree of its own.
template <typename Row>
void sortById(QList<Row> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row &left, const Row &right) { return left.FileID < right.FileID; });
}

} // namespace FileStatements
