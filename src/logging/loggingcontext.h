#pragma once

#include <QString>

#include <functional>

class Catalog;
class Drives;
class MessageBox;
enum class SoundEvent : int;

// What disk logging works with: the catalog, the drives, the user's message boxes and the event
// sounds. A command builds one from the session for its run.
struct LoggingContext
{
    Catalog &catalog;
    Drives &drives;
    MessageBox &messages;
    std::function<void(SoundEvent)> playEventSound;
};

// Plays NoDiskette, then shows "No diskette in drives!" and the detail; without one, what the
// drives tell of images they cannot read (noDisketteDetail).
void ReportNoDiskette(const LoggingContext &context, const QString &detail = QString());
