#include "catalog/compaction.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/maintenance.h"

#include <future>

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
        // Opened once alone, so that an older catalog gains what it lacks before two connections
        // read it at the same time.
        Catalog::open(catalogPath);
        // The compacted copy is written while the catalog is checked: both only read it, each on a
        // connection of its own. A damaged catalog is rebuilt and compacted again afterwards.
        std::future<void> compacted =
            std::async(std::launch::async, [&] { Maintenance::compact(catalogPath, temporaryPath); });
        bool intact = false;
        try {
            intact = Maintenance::isIntact(catalogPath);
        } catch (const CatalogError &) {
            compacted.wait();
            throw;
        }
        if (!intact) {
            compacted.wait();
            Maintenance::rebuild(catalogPath, temporaryPath);
        }
        progress(QStringLiteral("Compacting database..."));
        step = QStringLiteral("compacting the database into %1").arg(temporaryPath);
        if (intact) {
            compacted.get();
        } else {
            Maintenance::compact(catalogPath, temporaryPath);
        }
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
