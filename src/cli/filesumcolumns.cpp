/*
 * Widens a listing of files with sums and types from the view it was made of.
 */
#include "cli/filesumcolumns.h"

#include "views/fileview.h"

Table withFileIdentity(Table table, const FileView &view, bool sums, bool types)
{
    if (sums) {
        table.headings << QStringLiteral("CRC32") << QStringLiteral("MD5") << QStringLiteral("SHA1");
    }
    if (types) {
        table.headings << QStringLiteral("MIME Type") << QStringLiteral("Type");
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        // Rows are paired by index alone, so the table must still have the view's order and no
        // more rows than it.
        const FileRecord &file = view.at(row);
        if (sums) {
            table.rows[row] << file.FileCRC32 << file.FileMD5 << file.FileSHA1;
        }
        if (types) {
            table.rows[row] << file.FileMime << file.FileMagic;
        }
    }
    return table;
}
