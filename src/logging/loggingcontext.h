#pragma once

#include "logging/loggingprogress.h"

#include <QString>

#include <functional>

class Catalog;
class Drives;
class MessageBox;
enum class SoundEvent : int;

// What disk logging works with: the catalog, the drives, the user's message boxes, the event
// sounds and the command's progress (shown, and cancelled, by the user). A command builds one from
// the session for its run.
struct LoggingContext
{
    Catalog &catalog;
    Drives &drives;
    MessageBox &messages;
    std::function<void(SoundEvent)> playEventSound;
    LoggingProgress progress{};
    // Take each file's checksums as the walk logs it (add --hash); an update without it keeps the
    // sums of the files it finds unchanged.
    bool hashFiles = false;
    // The same for each file's type from its content (add --types).
    bool typeFiles = false;
};

// Plays NoDiskette, then shows "No diskette in drives!" and the detail; without one, what the
// drives tell of images they cannot read (noDisketteDetail).
void ReportNoDiskette(const LoggingContext &context, const QString &detail = QString());
