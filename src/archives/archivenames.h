#pragma once

#include <QString>

#include <optional>

// The kinds of archive whose entries are logged. TAR covers the compressed ones (.TGZ, .TAZ,
// .TAR.GZ) too; RAR both its versions 4 and 5.
enum class ArchiveFormat { Zip, Lzh, Arj, Arc, Cab, SevenZip, Rar, Tar };

// The format a file's name says it holds: a name whose last three characters are "ZIP", or one
// ending in .LZH, .LHA, .ARJ, .ARC, .PAK, .CAB, .7Z, .RAR, .TAR, .TGZ, .TAZ or .TAR.GZ, any case.
std::optional<ArchiveFormat> archiveFormatOfName(const QString &fileName);
// Whether a file counts as an archive: its name says a format.
bool isArchiveName(const QString &fileName);

// The name a message calls the format by ("ARJ", "7z") and its article ("an ARJ archive").
QString archiveFormatName(ArchiveFormat format);
QString archiveArticle(ArchiveFormat format);
