#pragma once

#include "logging/loggingcontext.h"

#include <QtGlobal>

class Drives;
class ProgressWindow;
class Session;
enum class FileOrder;

// The logging context of a command run from the main window: the session's catalog, drives and
// event sounds, with the progress window's progress and message boxes. The session's catalog must
// be open.
LoggingContext loggingContext(Session &session, ProgressWindow &window);
// The same over other drives than the session's (a folder or image the user pointed at).
LoggingContext loggingContext(Session &session, ProgressWindow &window, Drives &drives);

// Re-reads both views after a command wrote a disk's rows: the disk view in its order with that
// disk current, the file view on the disk's files in the given order.
void showDisk(Session &session, qint64 diskId, FileOrder fileOrder);
