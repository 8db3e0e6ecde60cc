#include "archives/archivenames.h"

bool isArchiveName(const QString &fileName)
{
    return fileName.right(3).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0;
}
