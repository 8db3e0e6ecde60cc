#include "logging/loggingcontext.h"

#include "media/driveprobe.h"
#include "platform/eventsounds.h"

void ReportNoDiskette(const LoggingContext &context, const QString &detail)
{
    context.playEventSound(SoundEvent::NoDiskette);
    showNoDiskette(context.messages, detail);
}
