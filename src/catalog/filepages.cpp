/*
 * Reads the Files table in two stages: fileIds gives the sorted IDs alone, and filesWithIds
 * fetches full rows for whichever of them are asked for.
 */
#include "catalog/catalog.h"

#include "catalog/statements.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace CatalogStatements;

QList<qint64> Catalog::fileIds(std::optional<qint64> diskId, FileOrder order) const
{
    // Without a disk the condition is left out and files of all disks are listed; the bind below
    // must follow the same test, since the placeholder exists only then.
    const QString where = diskId ? QStringLiteral(" WHERE ID = ?") : QString();
    QSqlQuery query =
        prepare(QStringLiteral("SELECT FileID FROM Files") + where + QStringLiteral(" ORDER BY ") + fileOrderBy(order));
    if (diskId) {
        query.addBindValue(*diskId);
    }
    execute(query);
    QList<qint64> result;
    while (query.next()) {
        result.append(query.value(0).toLongLong());
    }
    return result;
}

QList<FileRecord> Catalog::filesWithIds(const QList<qint64> &ids) const
{
    // The engine takes a bounded number of parameters in one statement.
    constexpr qsizetype chunk = 500;
    QList<FileRecord> result;
    // 1200 IDs are read as 500, 500 and 200; an empty list runs no statement.
    for (qsizetype first = 0; first < ids.size(); first += chunk) {
        const QList<qint64> part = ids.mid(first, chunk);
        const QStringList marks(part.size(), QStringLiteral("?"));
        QSqlQuery query =
            prepare(QStringLiteral("SELECT ") + fileColumns() + QStringLiteral(" FROM Files WHERE FileID IN (") +
                    marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const qint64 id : part) {
            query.addBindValue(id);
        }
        execute(query);
        while (query.next()) {
            result.append(readFile(query));
        }
    }
    // The rows are not sorted to follow ids, and an ID without a row is simply missing, so match
    // them by FileID, not by position.
    return result;
}
