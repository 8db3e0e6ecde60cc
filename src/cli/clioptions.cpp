/*
 * Fills the one table that both the parser and the commands' lookups use. A command asks by
 * CliOption, whose number is the position in the table, so the entries here and the enumerators
 * must be kept in step by hand.
 */
#include "cli/clioptions.h"

namespace {

QCommandLineOption option(const char *name, const char *description, const char *valueName = nullptr,
                          const char *defaultValue = nullptr)
{
    // A null valueName turns into an empty one, which makes the option a plain switch without a
    // value. A null defaultValue means that value() gives an empty string when the option is not
    // on the command line.
    return {QLatin1String(name), QLatin1String(description), QLatin1String(valueName), QLatin1String(defaultValue)};
}

} // namespace

// Zip is 3 in CliOption, so it reads the fourth entry, "zip". The compiler refuses a missing or
// surplus entry but not two swapped ones, which would make one option answer for the other. A
// default, such as "tsv" for format, shows in value() only; isSet() stays false until the user
// gives the option.
CliOptions::CliOptions()
    : m_options{
          option("catalog", "The catalog file to use, or a server's: postgresql://user@host:port/dbname.", "PATH|URL"),
          option("drive", "Read drive A or B as voldex.ini names it.", "A|B"),
          option("medium", "Read this folder, block device or diskette image as drive A.", "PATH"),
          option("zip", "Log the entries of the ZIP archives found."),
          option("all-levels",
                 "Log every folder level, not only the root and its folders; the disk's updates then walk as deep."),
          option("no-descriptions", "Leave the notes empty that the disk's DESCRIPT.ION and FILE_ID.DIZ would give."),
          option("hash", "Take the CRC-32, MD5 and SHA-1 of every file logged, in one read of it."),
          option("types", "Record (add, update) or list (files) each file's type from its content."),
          option("yes", "Answer yes to the confirmation."),
          option("force", "Update from a diskette whose label or serial number is another."),
          option("name-from", "Name each image's disk after its volume label or its file.", "label|file", "label"),
          option("name", "Search the names of files and entries.", "PATTERN"),
          option("note", "Search the notes of files and entries.", "TEXT"),
          option("type", "Search the files of this MIME type, as recorded with --types.", "MIME"),
          option("by-content", "Find duplicates by size and checksum, not by name and size."),
          option("hashes", "List the files' CRC-32, MD5 and SHA-1 too."),
          option("format", "Write listings as tsv, csv or json.", "tsv|csv|json", "tsv"),
          // export's own: the disk to export (else the whole catalog) and the file written (else
          // standard output).
          option("disk", "Export this disk only.", "DISK"),
          option("output", "Write the export to this file.", "FILE"),
          // copy's own: the catalog copied and the new one, each a file or a server's URL.
          option("from", "Copy this catalog (a file or a server's URL).", "CATALOG"),
          option("to", "Copy into this new catalog.", "CATALOG"),
          // files' own.
          option("damaged", "List only the files on sectors their dump could not read well."),
      }
{}
