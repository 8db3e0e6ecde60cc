#pragma once

#include <QString>

#include <functional>

// What a repair-and-compact run came to: done, or the failure that stopped it, naming the step
// and the engine's or the system's text ("Repair and compact stopped while repairing
// /home/a/voldex.mdb:\n...").
struct CompactOutcome
{
    bool compacted = false;
    QString failure;
};

// The repair-and-compact routine on a closed catalog file: repairs it in place, compacts it into
// temporaryPath, puts the compacted copy in the place of the catalog and deletes temporaryPath.
// On a server's catalog, the server's own maintenance instead: VACUUM ANALYZE of its database.
// The catalog is checked while the compacted copy is written, each on a connection of its own; a
// catalog found damaged is rebuilt, and its copy written again.
// progress is told each step as it begins: "Repairing...", then "Compacting database..." once the
// check is done. A step that fails stops the run, leaving the catalog file as that step found it,
// and what the run left at temporaryPath is removed (should that fail too, the next run removes it
// first).
CompactOutcome repairAndCompact(const QString &catalogPath, const QString &temporaryPath,
                                const std::function<void(const QString &)> &progress);
