#include "catalog/statements.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CatalogStatements {

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

bool hasCode(const QSqlError &error, EngineCode code)
{
    // The driver reports extended codes; their low byte is the primary one.
    return (error.nativeErrorCode().toInt() & 0xff) == int(code);
}

bool isDamage(const QSqlError &error)
{
    return hasCode(error, EngineCode::Corrupt) || hasCode(error, EngineCode::NotADatabase);
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &text)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) {
        throw CatalogError(engineText(query.lastError()));
    }
    return query;
}

QSqlQuery prepare(const Catalog &catalog, const QString &text)
{
    return prepare(catalog.database(), text);
}

void execute(QSqlQuery &query)
{
    if (!query.exec()) {
        throw CatalogError(engineText(query.lastError()));
    }
}

void run(const Catalog &catalog, const QString &statement, const QVariantList &values)
{
    QSqlQuery query = prepare(catalog, statement);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    execute(query);
}

QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString timeStamp(const QDateTime &stamp)
{
    return text(stamp.toString(timeStampFormat));
}

QString fileColumns()
{
    return QStringLiteral("FileID, ID, FileName, FilePath, FileSize, TimeStamp, FoundOnUpdate, ZipInfo, FileDesc");
}

QString fileOrderBy(FileOrder order)
{
    // FileID last, so rows that tie keep one order from query to query.
    switch (order) {
    case FileOrder::FileName:
        return QStringLiteral("FileName COLLATE NOCASE, FileID");
    case FileOrder::FileSize:
        return QStringLiteral("FileSize, FileID");
    case FileOrder::Natural:
        break;
    }
    return QStringLiteral("FileID");
}

FileRecord readFile(const QSqlQuery &query)
{
    FileRecord file;
    file.FileID = query.value(0).toLongLong();
    file.ID = query.value(1).toLongLong();
    file.FileName = query.value(2).toString();
    file.FilePath = query.value(3).toString();
    file.FileSize = query.value(4).toLongLong();
    file.TimeStamp = QDateTime::fromString(query.value(5).toString(), timeStampFormat);
    file.FoundOnUpdate = query.value(6).toBool();
    file.ZipInfo = query.value(7).toBool();
    file.FileDesc = query.value(8).toString();
    return file;
}

} // namespace CatalogStatements
