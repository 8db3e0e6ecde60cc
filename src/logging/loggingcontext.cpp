#include "logging/loggingcontext.h"

#include "media/driveprobe.h"
#include "platform/drives.h"
#include "platform/eventsounds.h"

void ReportNoDiskette(const LoggingContext &context, const QString &detail)
{
    context.playEventSound(SoundEvent::NoDiskette);
    // Without a reason of the caller's, the drives may know one: an image they cannot read.
    showNoDiskette(context.messages, detail.isEmpty() ? noDisketteDetail(context.drives) : detail);
}
