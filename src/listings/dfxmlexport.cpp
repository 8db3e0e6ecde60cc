/*
 * Streams disks and their files as XML straight to the device, without building the document in
 * memory. exportDfxml opens the root and writes the metadata, then writeDisk opens a volume for
 * each wanted disk and calls writeFile for the files in it. Each function closes the elements it
 * opened, which keeps the nesting right. Catalog errors and write errors both end as text in the
 * outcome's failure, and what was written by then stays in the device.
 */
#include "listings/dfxmlexport.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamWriter>

namespace {

const QString dfxmlNamespace = QStringLiteral("http://www.forensicswiki.org/wiki/Category:Digital_Forensics_XML");
const QString dcNamespace = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString voldexNamespace = QStringLiteral("https://voldex.invalid/dfxml");
constexpr qsizetype filePage = 256;

void writeFile(QXmlStreamWriter &xml, const FileRecord &file)
{
    xml.writeStartElement(dfxmlNamespace, QStringLiteral("fileobject"));
    // The path and name are joined as they are, so FilePath has to end with its own separator.
    xml.writeTextElement(dfxmlNamespace, QStringLiteral("filename"), file.FilePath + file.FileName);
    xml.writeTextElement(dfxmlNamespace, QStringLiteral("filesize"), QString::number(file.FileSize));
    // A file without a valid date gets no mtime element rather than an empty one.
    if (file.TimeStamp.isValid()) {
        xml.writeTextElement(dfxmlNamespace, QStringLiteral("mtime"),
                             file.TimeStamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    }
    for (const auto &[type, digest] :
         {std::pair{QStringLiteral("md5"), file.FileMD5}, std::pair{QStringLiteral("sha1"), file.FileSHA1}}) {
        if (!digest.isEmpty()) {
            xml.writeStartElement(dfxmlNamespace, QStringLiteral("hashdigest"));
            xml.writeAttribute(QStringLiteral("type"), type);
            xml.writeCharacters(digest);
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
}

qint64 writeDisk(QXmlStreamWriter &xml, const Catalog &catalog, const DiskRecord &disk)
{
    xml.writeStartElement(dfxmlNamespace, QStringLiteral("volume"));
    xml.writeTextElement(dfxmlNamespace, QStringLiteral("ftype_str"), disk.Format);
    xml.writeTextElement(voldexNamespace, QStringLiteral("name"), disk.DiskName);
    xml.writeTextElement(voldexNamespace, QStringLiteral("label"), disk.VolumeLabel);
    xml.writeTextElement(voldexNamespace, QStringLiteral("serial"), disk.VolumeSerial);
    // The IDs are fetched whole but the records by page: 600 files are read as 256, 256 and 88.
    const QList<qint64> ids = catalog.fileIds(disk.ID, FileOrder::Natural);
    for (qsizetype first = 0; first < ids.size(); first += filePage) {
        for (const FileRecord &file : catalog.filesInOrder(ids.mid(first, filePage))) {
            // A record with ID 0 stands for a file whose row is gone.
            if (file.ID != 0) {
                writeFile(xml, file);
            }
        }
    }
    xml.writeEndElement();
    return ids.size();
}

} // namespace

ExportOutcome exportDfxml(const Catalog &catalog, std::optional<qint64> diskId, QIODevice &out)
{
    ExportOutcome outcome;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    try {
        xml.writeStartDocument();
        // The namespaces are declared before the root's start tag, so that they land on the root
        // and the elements below need not repeat them.
        xml.writeDefaultNamespace(dfxmlNamespace);
        xml.writeNamespace(dcNamespace, QStringLiteral("dc"));
        xml.writeNamespace(voldexNamespace, QStringLiteral("voldex"));
        xml.writeStartElement(dfxmlNamespace, QStringLiteral("dfxml"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        xml.writeStartElement(dfxmlNamespace, QStringLiteral("metadata"));
        xml.writeTextElement(dcNamespace, QStringLiteral("type"), QStringLiteral("File list"));
        xml.writeEndElement();
        xml.writeStartElement(dfxmlNamespace, QStringLiteral("creator"));
        xml.writeTextElement(dfxmlNamespace, QStringLiteral("program"), QStringLiteral("Voldex"));
        xml.writeTextElement(dfxmlNamespace, QStringLiteral("version"), QCoreApplication::applicationVersion());
        xml.writeEndElement();
        // Without a disk ID there is nothing to miss, so an empty catalog still gives a complete
        // document.
        bool found = !diskId;
        for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
            if (!diskId || disk.ID == *diskId) {
                outcome.rows += writeDisk(xml, catalog, disk);
                found = true;
            }
        }
        if (!found) {
            throw CatalogError(QStringLiteral("The disk is no longer in the catalog"));
        }
        xml.writeEndElement();
        xml.writeEndDocument();
    } catch (const CatalogError &error) {
        outcome.failure = error.text();
        // The document is left unclosed here, and rows keeps what the disks finished before the
        // error added.
        return outcome;
    }
    // Asking once at the end is enough: after a failed write QXmlStreamWriter ignores later ones
    // and keeps its error.
    if (xml.hasError()) {
        outcome.failure = out.errorString().isEmpty()
                              ? QStringLiteral("The export could not be written")
                              : QStringLiteral("The export could not be written: %1").arg(out.errorString());
    }
    return outcome;
}
