#pragma once

#include "loggingcontext.h"

class Session;

// The logging context of a command run from the main window: the session's catalog, drives,
// message boxes and event sounds. The session's catalog must be open.
LoggingContext loggingContext(Session &session);
