/*
 * Runs the repair as one sequence: save pending notes, close the catalog, repair and compact the
 * file, open it again, then report. Failures are collected on the way and shown at the end, so a
 * failed compaction does not prevent the re-opening.
 */
#include "shell/windows/repairandcompact.h"

#include "catalog/catalogerror.h"
#include "catalog/compaction.h"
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

    // Compacting and re-opening can both fail in one run; each then gets its own message.
    QStringList failures;
    const CompactOutcome outcome = repairAndCompact(session.settings.CatalogPath, temporary,
                                                    [&session](const QString &step) { session.StatBar.show(step); });
    if (!outcome.compacted) {
        failures.append(outcome.failure);
    }

    session.StatBar.show(QStringLiteral("Re-opening database..."));
    try {
        // Tried whatever the outcome above, because the session has had no open catalog since
        // closeCatalog.
        session.openCatalog();
        session.openViews();
    } catch (const CatalogError &error) {
        failures.append(QStringLiteral("The database could not be opened again:\n%1").arg(error.text()));
    }
    // The normal pointer returns before a message waits for the user.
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
