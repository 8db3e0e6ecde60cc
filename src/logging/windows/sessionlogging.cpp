#include "sessionlogging.h"

#include "session.h"

LoggingContext loggingContext(Session &session)
{
    Q_ASSERT(session.catalog());
    return {*session.catalog(), session.services.drives, session.services.messages,
            [&session](SoundEvent event) { session.PlayEventSound(event); }};
}
