/*
 * Tells a format from a file's name alone, without opening the file, and gives the words that
 * messages use for it. isArchiveName rests on archiveFormatOfName, so the two accept the same
 * names.
 */
#include "archives/archivenames.h"

#include <iterator>

namespace {

struct Extension
{
    const char *suffix;
    ArchiveFormat format;
};

// No suffix here is the ending of another, so their order does not matter.
constexpr Extension extensions[] = {
    {".LZH", ArchiveFormat::Lzh},     {".LHA", ArchiveFormat::Lzh}, {".ARJ", ArchiveFormat::Arj},
    {".ARC", ArchiveFormat::Arc},     {".PAK", ArchiveFormat::Arc}, {".CAB", ArchiveFormat::Cab},
    {".7Z", ArchiveFormat::SevenZip}, {".RAR", ArchiveFormat::Rar}, {".TAR", ArchiveFormat::Tar},
    {".TGZ", ArchiveFormat::Tar},     {".TAZ", ArchiveFormat::Tar}, {".TAR.GZ", ArchiveFormat::Tar},
};

} // namespace

std::optional<ArchiveFormat> archiveFormatOfName(const QString &fileName)
{
    // No dot is asked for: "MYZIP" counts as well as "A.ZIP", while the table's suffixes need
    // theirs.
    if (fileName.right(3).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0) {
        return ArchiveFormat::Zip;
    }
    for (const Extension &extension : extensions) {
        if (fileName.endsWith(QLatin1String(extension.suffix), Qt::CaseInsensitive)) {
            return extension.format;
        }
    }
    return std::nullopt;
}

bool isArchiveName(const QString &fileName)
{
    return archiveFormatOfName(fileName).has_value();
}

QString archiveFormatName(ArchiveFormat format)
{
    // Indexed by the enum's value, so the names must stand in ArchiveFormat's order; the assertion
    // checks their number only, and counts on Tar being last.
    static const char *const names[] = {"ZIP", "LZH", "ARJ", "ARC", "CAB", "7z", "RAR", "TAR"};
    static_assert(std::size(names) == int(ArchiveFormat::Tar) + 1);
    return QLatin1String(names[int(format)]);
}

QString archiveArticle(ArchiveFormat format)
{
    // Said letter by letter, "LZH" starts with a vowel's sound; the others are read as words.
    const bool vowel = format == ArchiveFormat::Lzh || format == ArchiveFormat::Arj || format == ArchiveFormat::Arc;
    return QLatin1String(vowel ? "an" : "a");
}
