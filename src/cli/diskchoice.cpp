/*
 * Finds the disk that a typed word means, as an ID or as an exact name, in one pass over the
 * catalog's disks. A word that fits several disks is refused with their IDs listed, so that a
 * command such as delete does not act on a guess.
 */
#include "cli/diskchoice.h"

#include "catalog/catalog.h"

#include <QStringList>

#include <algorithm>

namespace {

// The ID the text is written as, or nothing when it is not one.
std::optional<qint64> idWritten(const QString &text)
{
    // Only the form in which an ID is printed counts: "12" is an ID, while "012" and "0" can only
    // be names.
    if (text.isEmpty() || text.startsWith(u'0') ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool inRange = false;
    const qint64 id = text.toLongLong(&inRange);
    // Twenty nines do not fit in 64 bits, so they are looked up as a name only.
    return inRange ? std::optional<qint64>(id) : std::nullopt;
}

// "2" or "2, 5": the IDs of the disks.
QString idsOf(const QList<DiskRecord> &disks)
{
    QStringList ids;
    for (const DiskRecord &disk : disks) {
        ids.append(QString::number(disk.ID));
    }
    return ids.join(QStringLiteral(", "));
}

} // namespace

DiskChoice chooseDisk(const Catalog &catalog, const QString &idOrName)
{
    const QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
    const std::optional<qint64> id = idWritten(idOrName);
    std::optional<DiskRecord> byId;
    QList<DiskRecord> named;
    for (const DiskRecord &disk : disks) {
        // A disk whose ID and name are both the typed word is counted once, by its ID, and does
        // not clash with itself.
        if (id && disk.ID == *id) {
            byId = disk;
        } else if (disk.DiskName == idOrName) {
            named.append(disk);
        }
    }
    // With disk 2 named "Games" and disk 5 named "2", the word "2" is refused, while "Games" and
    // "5" each find one.
    if (byId && !named.isEmpty()) {
        return {
            std::nullopt,
            QStringLiteral("\"%1\" names more than one disk: the disk with ID %1 (\"%2\") and the disk named \"%1\" "
                           "(%3); give the other disk's name or ID.")
                .arg(idOrName, byId->DiskName, QLatin1String(named.size() == 1 ? "ID " : "IDs ") + idsOf(named)),
            true};
    }
    if (byId) {
        return {byId, {}};
    }
    if (named.size() == 1) {
        return {named.first(), {}};
    }
    if (named.isEmpty()) {
        return {std::nullopt, QStringLiteral("No disk \"%1\" is in the catalog.").arg(idOrName)};
    }
    // The typed name and the IDs go in by one arg() call, so a "%3" within the name stays as
    // typed.
    return {std::nullopt, QStringLiteral("%1 disks are named \"%2\" (IDs %3); give the ID of the one you mean.")
                              .arg(named.size())
                              .arg(idOrName, idsOf(named))};
}
