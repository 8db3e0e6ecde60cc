/*
 * Writes and reads back the checksums held in the Files and DISKS tables. FileSumRows prepares its
 * two updates once, and each call binds every placeholder again before executing; a disk's image
 * sums go through a single separate update. Reading hands rows to a callback and filters on the
 * CRC-32 column alone, so a row where that is NULL is passed over whatever its other sums hold.
 */
#include "catalog/filesums.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QVariant>

// Sums and type have a statement each, so writing one leaves the other's columns as they were.
FileSumRows::FileSumRows(Catalog &catalog)
    : m_set(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FileCRC32 = ?, FileMD5 = ?, FileSHA1 = ? WHERE FileID = ?")))
    , m_setType(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FileMime = ?, FileMagic = ? WHERE FileID = ?")))
{}

void FileSumRows::setType(qint64 fileId, const std::optional<std::pair<QString, QString>> &type)
{
    m_setType.bindValue(0, type ? QVariant(type->first) : QVariant());
    m_setType.bindValue(1, type ? QVariant(type->second) : QVariant());
    m_setType.bindValue(2, fileId);
    CatalogStatements::execute(m_setType);
}

void FileSumRows::set(qint64 fileId, const std::optional<FileSums> &sums)
{
    // A null variant binds NULL.
    const auto value = [&sums](QString FileSums::*sum) { return sums ? QVariant((*sums).*sum) : QVariant(); };
    // The member pointer picks the sum to bind; without sums it is never followed.
    m_set.bindValue(0, value(&FileSums::crc32));
    m_set.bindValue(1, value(&FileSums::md5));
    m_set.bindValue(2, value(&FileSums::sha1));
    m_set.bindValue(3, fileId);
    CatalogStatements::execute(m_set);
}

void setImageSums(Catalog &catalog, qint64 diskId, qint64 size, const FileSums &sums)
{
    CatalogStatements::run(catalog,
                           QStringLiteral("UPDATE DISKS SET ImageSize = ?, ImageCRC32 = ?, ImageMD5 = ?, ImageSHA1 = ? "
                                          "WHERE ID = ?"),
                           {size, sums.crc32, sums.md5, sums.sha1, diskId});
}

void readSummedFiles(const Catalog &catalog, const std::function<void(const SummedFile &)> &take, bool images)
{
    if (images) {
        CatalogStatements::RowStatement disks(
            catalog, QStringLiteral("SELECT ID, ImageSize, ImageCRC32, ImageMD5, ImageSHA1 FROM DISKS "
                                    "WHERE ImageCRC32 IS NOT NULL"));
        disks.select();
        while (disks.next()) {
            // The disk's ID, column 0, goes second, behind the literal 0 that stands for FileID;
            // ImageSize fills FileSize.
            take({0, disks.number(0), disks.number(1), {disks.string(2), disks.string(3), disks.string(4)}});
        }
    }
    // Without an ORDER BY, callers cannot rely on the order of the rows.
    CatalogStatements::RowStatement query(
        catalog, QStringLiteral("SELECT FileID, ID, FileSize, FileCRC32, FileMD5, FileSHA1 FROM Files "
                                "WHERE FileCRC32 IS NOT NULL"));
    query.select();
    // take runs while the SELECT is still open, and an exception from it ends the reading.
    while (query.next()) {
        take({query.number(0), query.number(1), query.number(2), {query.string(3), query.string(4), query.string(5)}});
    }
}
