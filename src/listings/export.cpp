/*
 * Writes catalog rows as CSV or HTML, keeping the choice of rows apart from their layout.
 * exportListing picks a writer, writeScope picks the rows, and file records and archive entries
 * alike become an ExportRow before the writer sees them. A writer expects beginDisk, the rows and
 * endDisk for each disk, then end once after the last. Headings and fields are matched by
 * position, so both must keep the same order and count. Catalog and write failures travel as
 * exceptions up to exportListing, which turns them into the outcome's text.
 */
#include "listings/export.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "views/displayformats.h"

#include <QHash>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Rows of a disk's files read in one query.
constexpr qsizetype filePageSize = 256;

const QString isoFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// One file or archive entry as it is written, each text as the grid shows it beside its raw value.
struct ExportRow
{
    QString archive;
    QString name;
    QString date;
    QString time;
    QString size;
    QString bytes;
    QString stamp;
    QString compressed;
    QString method;
    QString notes;
    QString badSectors;
    // The CRC-32, MD5 and SHA-1 where they are known (an entry's CRC-32 as its archive records it).
    QStringList sums = {};

    // The order is that of rowHeadings, eleven of each; a field added to one has to be added to
    // the other at the same place.
    QStringList fields() const
    {
        return {archive, name, date, time, size, bytes, stamp, compressed, method, notes, badSectors};
    }
};

// The disk's own fields, then what its dump says of itself.
const QStringList diskHeadings =
    QStringList{QStringLiteral("Disk Title"),      QStringLiteral("Format"),       QStringLiteral("Capacity"),
                QStringLiteral("Space Available"), QStringLiteral("Volume Label"), QStringLiteral("Volume Serial"),
                QStringLiteral("Disk Notes")} +
    DisplayFormats::dumpHeadings();
// These are positions in diskHeadings and diskFields alike: 0 is the title, 4 the volume label, 6
// the notes, and the dump's fields start at 7. HtmlWriter lays out a disk by them, so a heading
// inserted earlier means changing both.
constexpr qsizetype labelField = 4;
constexpr qsizetype notesField = 6;
// HtmlWriter::cellClass finds the notes and number columns by these very texts, so a heading
// renamed here loses its class there.
const QStringList rowHeadings{QStringLiteral("Archive"),
                              QStringLiteral("File"),
                              QStringLiteral("File Date"),
                              QStringLiteral("File Time"),
                              QStringLiteral("File Size"),
                              QStringLiteral("Size (Bytes)"),
                              QStringLiteral("Time Stamp"),
                              QStringLiteral("Compressed Size"),
                              QStringLiteral("Compression Method"),
                              QStringLiteral("Notes"),
                              QStringLiteral("Bad Sectors")};
// The columns an export with the checksums adds.
const QStringList sumHeadings{QStringLiteral("CRC32"), QStringLiteral("MD5"), QStringLiteral("SHA1")};

// There has to be one text for each of diskHeadings in the same order, so dumpFields must match
// dumpHeadings.
QStringList diskFields(const DiskRecord &disk)
{
    return QStringList{
               disk.DiskName,    disk.Format,       disk.Capacity,   DisplayFormats::kilobytes(disk.SpaceAvailable),
               disk.VolumeLabel, disk.VolumeSerial, disk.Description} +
           DisplayFormats::dumpFields(disk.Dump);
}

ExportRow fileRow(const FileRecord &file)
{
    // The values follow ExportRow's declaration order. The archive, compressed size and method
    // stay empty, as they belong to archive entries.
    return {QString(),
            file.FilePath + file.FileName,
            DisplayFormats::shortDate(file.TimeStamp),
            DisplayFormats::shortTime(file.TimeStamp),
            DisplayFormats::count(file.FileSize),
            QString::number(file.FileSize),
            file.TimeStamp.isValid() ? file.TimeStamp.toString(isoFormat) : QString(),
            QString(),
            QString(),
            file.FileDesc,
            DisplayFormats::badSectors(file.BadSectors),
            {file.FileCRC32, file.FileMD5, file.FileSHA1}};
}

ExportRow entryRow(const QString &archive, const ZipEntryRecord &entry)
{
    // A recorded CRC-32 is padded to eight digits, 0x1A2B giving "00001a2b". The two empty sums
    // after it keep the row as wide as the three sum headings.
    return {archive,
            entry.ItemFileName,
            entry.ItemDate,
            entry.ItemTime,
            DisplayFormats::count(entry.ItemUncompressed),
            QString::number(entry.ItemUncompressed),
            entryStamp(entry.ItemDate, entry.ItemTime, QLatin1Char('T')),
            DisplayFormats::count(entry.ItemCompressed),
            entry.ItemMethod,
            entry.ItemComments,
            QString(),
            {entry.ItemCRC ? QStringLiteral("%1").arg(*entry.ItemCRC, 8, 16, QLatin1Char('0')) : QString(), QString(),
             QString()}};
}

// Where the rows go, a disk at a time. A failed write is seen by the reader between pages.
class ExportWriter
{
public:
    // The flag settles headings and fields together, through m_headings here and fieldsOf later,
    // so the two stay equally long.
    ExportWriter(QIODevice &out, bool sums)
        : m_out(&out)
        , m_headings(sums ? rowHeadings + sumHeadings : rowHeadings)
        , m_sums(sums)
    {}
    virtual ~ExportWriter() = default;
    Q_DISABLE_COPY_MOVE(ExportWriter)

    virtual void beginDisk(const DiskRecord &disk) = 0;
    virtual void row(const ExportRow &row) = 0;
    virtual void endDisk() = 0;
    virtual void end() = 0;

    // Text waits in the stream's buffer, so the answer is current just after a flush(). A failed
    // status stays until it is reset, which nothing here does.
    bool failed() { return m_out.status() != QTextStream::Ok; }
    void flush() { m_out.flush(); }

protected:
    QStringList fieldsOf(const ExportRow &row) const { return m_sums ? row.fields() + row.sums : row.fields(); }

    QTextStream m_out;
    const QStringList m_headings; // of a row's fields
    const bool m_sums;
};

// A flat table: the disk's fields are kept from beginDisk and repeated at the front of each of its
// rows, so a line can be read without its neighbours.
class CsvWriter final : public ExportWriter
{
public:
    CsvWriter(QIODevice &out, bool sums)
        : ExportWriter(out, sums)
    {
        // The headings are written on construction, so an export without disks still has them.
        line(diskHeadings + m_headings);
    }

    void beginDisk(const DiskRecord &disk) override
    {
        m_disk = diskFields(disk);
        m_rows = 0;
    }
    void row(const ExportRow &row) override
    {
        line(m_disk + fieldsOf(row));
        ++m_rows;
    }
    // A disk without rows still has its line.
    void endDisk() override
    {
        if (m_rows == 0) {
            // One empty text per row heading gives this line as many columns as the others.
            line(m_disk + QStringList(m_headings.size(), QString()));
        }
    }
    void end() override {}

private:
    void line(const QStringList &fields)
    {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            m_out << (i == 0 ? QString() : QStringLiteral(",")) << csvField(fields.at(i));
        }
        m_out << "\r\n";
    }

    QStringList m_disk;
    qint64 m_rows = 0;
};

QString htmlEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // The loop goes through the source once and appends to another string, so the ampersand of an
    // escape just added is not escaped in turn.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'\'':
            escaped += QLatin1String("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// XHTML-compatible, so that an XML reader reads it as well as a browser does; the notes keep
// their line breaks.
class HtmlWriter final : public ExportWriter
{
public:
    HtmlWriter(QIODevice &out, bool sums)
        : ExportWriter(out, sums)
    {
        m_out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                 "<meta charset=\"utf-8\"/>\n<title>Voldex catalog</title>\n<style>\n"
                 "body { font-family: sans-serif; }\n"
                 "table { border-collapse: collapse; margin-bottom: 2em; }\n"
                 "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
                 "td.number { text-align: right; }\n"
                 ".notes { white-space: pre-wrap; }\n"
                 "</style>\n</head>\n<body>\n<h1>Voldex catalog</h1>\n";
    }

    void beginDisk(const DiskRecord &disk) override
    {
        const QStringList fields = diskFields(disk);
        // Under the name: the format, capacity and space, and the label and serial where the medium
        // gave them.
        QStringList details;
        // Index 0 is the title, written as the heading, and the notes at 6 get their own
        // paragraph, so the loop runs from 1 to 5. A disk without label and serial shows just
        // fields 1 to 3.
        for (qsizetype i = 1; i < notesField; ++i) {
            if (i < labelField || !fields.at(i).isEmpty()) {
                details.append(htmlEscaped(diskHeadings.at(i)) + QStringLiteral(": ") + htmlEscaped(fields.at(i)));
            }
        }
        m_out << "<h2>" << htmlEscaped(disk.DiskName) << "</h2>\n<p>" << details.join(QStringLiteral(" &#183; "))
              << "</p>\n";
        // What a dump says of itself, on a line of its own.
        QStringList dump;
        for (qsizetype i = notesField + 1; i < fields.size(); ++i) {
            if (!fields.at(i).isEmpty()) {
                dump.append(htmlEscaped(diskHeadings.at(i)) + QStringLiteral(": ") + htmlEscaped(fields.at(i)));
            }
        }
        if (!dump.isEmpty()) {
            m_out << "<p class=\"dump\">" << dump.join(QStringLiteral(" &#183; ")) << "</p>\n";
        }
        if (!disk.Description.isEmpty()) {
            m_out << "<p class=\"notes\">" << htmlEscaped(disk.Description) << "</p>\n";
        }
        // The table stays open for row() and is closed by endDisk(); leaving out that call would
        // nest the next disk inside it.
        m_out << "<table>\n<thead><tr>";
        for (const QString &heading : m_headings) {
            m_out << "<th>" << htmlEscaped(heading) << "</th>";
        }
        m_out << "</tr></thead>\n<tbody>\n";
    }
    void row(const ExportRow &row) override
    {
        const QStringList fields = fieldsOf(row);
        m_out << "<tr>";
        for (qsizetype i = 0; i < fields.size(); ++i) {
            m_out << "<td" << cellClass(i) << '>' << htmlEscaped(fields.at(i)) << "</td>";
        }
        m_out << "</tr>\n";
    }
    void endDisk() override { m_out << "</tbody>\n</table>\n"; }
    void end() override { m_out << "</body>\n</html>\n"; }

private:
    // The column is an index into m_headings, so fieldsOf must not give more fields than there are
    // headings. The text returned starts with a space because it is put directly after the cell's
    // tag name.
    const char *cellClass(qsizetype column) const
    {
        const QString &heading = m_headings.at(column);
        if (heading == QLatin1String("Notes")) {
            return " class=\"notes\"";
        }
        const bool number = heading == QLatin1String("File Size") || heading == QLatin1String("Size (Bytes)") ||
                            heading == QLatin1String("Compressed Size");
        return number ? " class=\"number\"" : "";
    }
};

// It carries nothing, as exportListing takes the reason from the device's errorString.
struct WriteFailed
{};

void checkWritten(ExportWriter &writer)
{
    writer.flush();
    if (writer.failed()) {
        throw WriteFailed{};
    }
}

DiskRecord diskWithId(const Catalog &catalog, qint64 diskId)
{
    const QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
    const auto disk =
        std::find_if(disks.cbegin(), disks.cend(), [diskId](const DiskRecord &row) { return row.ID == diskId; });
    if (disk == disks.cend()) {
        throw CatalogError(QStringLiteral("The disk is no longer in the catalog"));
    }
    return *disk;
}

// The files with these IDs, a page at a time; an ID whose row is gone is left out.
qint64 writeFiles(const Catalog &catalog, const QList<qint64> &ids, ExportWriter &writer)
{
    qint64 rows = 0;
    // With 300 IDs the pages hold 256 and 44.
    for (qsizetype first = 0; first < ids.size(); first += filePageSize) {
        for (const FileRecord &file : catalog.filesInOrder(ids.mid(first, filePageSize))) {
            if (file.ID != 0) {
                writer.row(fileRow(file));
                ++rows;
            }
        }
        // A long export stops within a page of the device failing, as on a full disk.
        checkWritten(writer);
    }
    return rows;
}

qint64 writeDisk(const Catalog &catalog, const DiskRecord &disk, FileOrder order, ExportWriter &writer)
{
    writer.beginDisk(disk);
    const qint64 rows = writeFiles(catalog, catalog.fileIds(disk.ID, order), writer);
    writer.endDisk();
    return rows;
}

qint64 writeArchive(const Catalog &catalog, qint64 archiveFileId, ExportWriter &writer)
{
    const QList<FileRecord> archive = catalog.filesWithIds({archiveFileId});
    if (archive.isEmpty()) {
        throw CatalogError(QStringLiteral("The archive is no longer in the catalog"));
    }
    const FileRecord &file = archive.constFirst();
    writer.beginDisk(diskWithId(catalog, file.ID));
    qint64 rows = 0;
    // The entries are written without a check between them; the check after end() in exportListing
    // finds a failed write.
    for (const ZipEntryRecord &entry : zipEntriesOf(catalog, archiveFileId)) {
        writer.row(entryRow(file.FilePath + file.FileName, entry));
        ++rows;
    }
    writer.endDisk();
    return rows;
}

// The hits of one disk: its file hits a page at a time, then its entry hits, each archive's entries
// read once.
qint64 writeHitsOfDisk(const Catalog &catalog, const QList<const SearchHit *> &hits, ExportWriter &writer)
{
    QList<qint64> fileIds;
    for (const SearchHit *hit : hits) {
        if (hit->kind == SearchHit::File) {
            fileIds.append(hit->fileId);
        }
    }
    qint64 rows = writeFiles(catalog, fileIds, writer);
    // These three hold the archive read last, so that consecutive hits in it share one reading.
    qint64 archiveId = 0;
    QString archiveName;
    QHash<qint64, ZipEntryRecord> entries;
    for (const SearchHit *hit : hits) {
        if (hit->kind != SearchHit::ZipEntry) {
            continue;
        }
        // Hits in archives 7, 7, 9 cause two readings but 7, 9, 7 cause three, since just the
        // latest archive is kept. An empty name means none has been read yet, which lets the first
        // hit through whatever its ID.
        if (hit->fileId != archiveId || archiveName.isEmpty()) {
            archiveId = hit->fileId;
            const QList<FileRecord> archive = catalog.filesWithIds({archiveId});
            // When the archive's row is gone, the container name brought by the hit is used
            // instead.
            archiveName =
                archive.isEmpty() ? hit->container : archive.constFirst().FilePath + archive.constFirst().FileName;
            // Without this, an entry of the previous archive could answer to an item ID of this
            // one.
            entries.clear();
            for (const ZipEntryRecord &entry : zipEntriesOf(catalog, archiveId)) {
                entries.insert(entry.ItemID, entry);
            }
        }
        const auto entry = entries.constFind(hit->itemId);
        // An entry no longer found in its archive is neither written nor counted.
        if (entry != entries.cend()) {
            writer.row(entryRow(archiveName, *entry));
            ++rows;
        }
    }
    return rows;
}

qint64 writeHits(const Catalog &catalog, const QList<SearchHit> &hits, ExportWriter &writer)
{
    // QHash has no order of its own, so this list remembers the disks by first hit: hits on disks
    // 5, 2, 5 are written as disk 5 with two hits, then disk 2 with one.
    QList<qint64> diskOrder;
    QHash<qint64, QList<const SearchHit *>> byDisk;
    for (const SearchHit &hit : hits) {
        QList<const SearchHit *> &ofDisk = byDisk[hit.diskId];
        if (ofDisk.isEmpty()) {
            diskOrder.append(hit.diskId);
        }
        // The pointers lead into the caller's list, which is not changed while they are in use.
        ofDisk.append(&hit);
    }
    QHash<qint64, DiskRecord> disks;
    for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
        disks.insert(disk.ID, disk);
    }
    qint64 rows = 0;
    for (const qint64 diskId : diskOrder) {
        const auto disk = disks.constFind(diskId);
        // Hits on a disk that is gone are dropped without an error, whereas diskWithId throws.
        if (disk == disks.cend()) {
            continue;
        }
        writer.beginDisk(*disk);
        rows += writeHitsOfDisk(catalog, byDisk.value(diskId), writer);
        writer.endDisk();
    }
    return rows;
}

qint64 writeScope(const Catalog &catalog, const ExportRequest &request, ExportWriter &writer)
{
    switch (request.scope) {
    case ExportScope::Catalog: {
        qint64 rows = 0;
        for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
            // The request's file order counts for a single disk; here each one comes in natural
            // order.
            rows += writeDisk(catalog, disk, FileOrder::Natural, writer);
        }
        return rows;
    }
    case ExportScope::Disk:
        return writeDisk(catalog, diskWithId(catalog, request.diskId), request.fileOrder, writer);
    case ExportScope::ArchiveEntries:
        return writeArchive(catalog, request.archiveFileId, writer);
    case ExportScope::SearchHits:
        break;
    }
    return writeHits(catalog, request.hits, writer);
}

} // namespace

QString csvField(const QString &text)
{
    // A comma, a quote or a line break calls for quoting, and a quote inside is doubled: 5.25"
    // disk becomes "5.25"" disk".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

ExportOutcome exportListing(const Catalog &catalog, const ExportRequest &request, QIODevice &out)
{
    std::unique_ptr<ExportWriter> writer;
    if (request.format == ExportFormat::Html) {
        writer = std::make_unique<HtmlWriter>(out, request.sums);
    } else {
        writer = std::make_unique<CsvWriter>(out, request.sums);
    }
    ExportOutcome outcome;
    try {
        // An exception leaves rows at its initial value, even though some rows may already be in
        // the device.
        outcome.rows = writeScope(catalog, request, *writer);
        writer->end();
        // The checks between pages do not cover the closing text or an archive's entries, so this
        // last one is needed.
        checkWritten(*writer);
    } catch (const CatalogError &error) {
        outcome.failure = error.text();
    } catch (const WriteFailed &) {
        outcome.failure = out.errorString().isEmpty()
                              ? QStringLiteral("The export could not be written")
                              : QStringLiteral("The export could not be written: %1").arg(out.errorString());
    }
    return outcome;
}
