/*
 * Matches and splits paths whose names may themselves hold "/", by the longest known name or by
 * listing the possible splits.
 */
#include "media/pathnames.h"

qsizetype leadingName(QStringView path, const QStringList &names)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        // With the names "A" and "A/B", the path "A/B/C" picks "A/B", while "AB" matches neither.
        if (!name.isEmpty() && path.startsWith(name) && (path.size() == name.size() || path[name.size()] == u'/') &&
            (best < 0 || name.size() > names.at(best).size())) {
            best = i;
        }
    }
    return best;
}

QList<std::pair<QString, QString>> folderAndNameSplits(const QString &path)
{
    QList<std::pair<QString, QString>> splits{{QString(), path}};
    // "A/B" adds ("A", "B").
    for (qsizetype at = path.indexOf(u'/'); at >= 0; at = path.indexOf(u'/', at + 1)) {
        splits.append({path.first(at), path.sliced(at + 1)});
    }
    return splits;
}
