#include "cli/filesumcolumns.h"

#include "views/fileview.h"

Table withFileSums(Table table, const FileView &view)
{
    table.headings << QStringLiteral("CRC32") << QStringLiteral("MD5") << QStringLiteral("SHA1");
    for (int row = 0; row < table.rows.size(); ++row) {
        const FileRecord &file = view.at(row);
        table.rows[row] << file.FileCRC32 << file.FileMD5 << file.FileSHA1;
    }
    return table;
}
