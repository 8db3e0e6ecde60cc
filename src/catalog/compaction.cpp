#include "catalog/compaction.h"

#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/maintenance.h"

CompactOutcome repairAndCompact(const QString &catalogPath, const QString &temporaryPath,
                                const std::function<void(const QString &)> &progress)
{
    QString step;
    if (isServerCatalog(catalogPath)) {
        // The server keeps its tables whole itself and gives back their space with its own
        // maintenance.
        try {
            progress(QStringLiteral("Vacuuming and analyzing the server's database..."));
            Maintenance::vacuumServer(catalogPath);
        } catch (const CatalogError &error) {
            return {
                false,
                QStringLiteral("Repair and compact stopped while vacuuming %1:\n%2").arg(catalogPath, error.text())};
        }
        return {true, QString()};
    }
    try {
        progress(QStringLiteral("Repairing..."));
        step = QStringLiteral("repairing %1").arg(catalogPath);
        Maintenance::repair(catalogPath, temporaryPath);
        progress(QStringLiteral("Compacting database..."));
        step = QStringLiteral("compacting the database into %1").arg(temporaryPath);
        Maintenance::compact(catalogPath, temporaryPath);
        step = QStringLiteral("putting the compacted copy in the place of %1").arg(catalogPath);
        Maintenance::replace(catalogPath, temporaryPath);
        step = QStringLiteral("deleting %1").arg(temporaryPath);
        Maintenance::removeFile(temporaryPath);
    } catch (const CatalogError &error) {
        try {
            Maintenance::removeFile(temporaryPath);
        } catch (const CatalogError &) {
        }
        return {false, QStringLiteral("Repair and compact stopped while %1:\n%2").arg(step, error.text())};
    }
    return {true, QString()};
}
