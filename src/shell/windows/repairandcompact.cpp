#include "shell/windows/repairandcompact.h"

#include "catalog/catalogerror.h"
#include "catalog/maintenance.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"
#include "platform/qt/waitcursor.h"
#include "shell/session.h"

#include <QWidget>

#include <optional>

void RepairAndCompact(Session &session, QWidget * /*parent*/)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    // A note the engine refuses to save stays pending, and the catalog stays open with it.
    if (!session.DiskData.updateRecord() || !session.FileData.updateRecord()) {
        return;
    }
    std::optional<WaitCursor> hourglass(std::in_place);
    const QString temporary = session.programFolder + QStringLiteral("/newbase.mdb");

    session.StatBar.show(QStringLiteral("Closing database..."));
    session.closeCatalog();

    QStringList failures;
    QString step;
    try {
        session.StatBar.show(QStringLiteral("Repairing..."));
        step = QStringLiteral("repairing %1").arg(session.CatalogPath);
        Maintenance::repair(session.CatalogPath, temporary);
        session.StatBar.show(QStringLiteral("Compacting database..."));
        step = QStringLiteral("compacting the database into %1").arg(temporary);
        Maintenance::compact(session.CatalogPath, temporary);
        step = QStringLiteral("putting the compacted copy in the place of %1").arg(session.CatalogPath);
        Maintenance::replace(session.CatalogPath, temporary);
        step = QStringLiteral("deleting %1").arg(temporary);
        Maintenance::removeFile(temporary);
    } catch (const CatalogError &error) {
        failures.append(QStringLiteral("Repair and compact stopped while %1:\n%2").arg(step, error.text()));
        // What the run left behind goes too; should that fail, the next run removes it first.
        try {
            Maintenance::removeFile(temporary);
        } catch (const CatalogError &) {
        }
    }

    session.StatBar.show(QStringLiteral("Re-opening database..."));
    try {
        session.openCatalog();
        session.openViews();
    } catch (const CatalogError &error) {
        failures.append(QStringLiteral("The database could not be opened again:\n%1").arg(error.text()));
    }
    hourglass.reset();

    MessageBox &messages = session.services.messages;
    if (failures.isEmpty()) {
        session.PlayEventSound(SoundEvent::MaintainDB);
        session.StatBar.clear();
        messages.show(QStringLiteral("Database repaired and compacted!"), MessageBox::Information,
                      QStringLiteral("Done!"));
        return;
    }
    session.StatBar.clear();
    for (const QString &failure : failures) {
        showFailure(messages, failure);
    }
}
