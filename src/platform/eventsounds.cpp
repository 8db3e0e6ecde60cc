/*
 * Turns an event into its settings key, its description and its sound. The first two come from one
 * table indexed by the event's code; playing looks the key up through the caller's accessor and
 * hands the value to the player.
 */
#include "platform/eventsounds.h"

#include "platform/iniaccessor.h"
#include "platform/soundplayer.h"

#include <array>

namespace {

struct EventText
{
    const char *key;
    const char *description;
};

// Must stay in the order of SoundEvent's codes, because a row is found by its position alone.
constexpr std::array<EventText, soundEventCount> events = {{
    {"AddDisk", "Adding a disk"},
    {"CallFM", "Call file manager"},
    {"ConfirmUpdate", "Confirm disk update"},
    {"DeleteDisk", "Delete a disk"},
    {"NewSearch", "Enter new search"},
    {"EndAdd", "Finished adding disk"},
    {"EndUpdate", "Finished updating disk"},
    {"NotFound", "Information not found"},
    {"MaintainDB", "Maintain database"},
    {"NoDiskette", "No diskette in drive"},
    {"EndProgram", "Program end"},
    {"StartProgram", "Program start"},
    {"ReadingDisk", "Reading diskette"},
    {"UpdateDisk", "Update disk"},
    {"ZipDetails", "ZIP Information"},
}};

const EventText &textOf(SoundEvent event)
{
    // A code outside the table makes at() throw std::out_of_range.
    return events.at(static_cast<std::size_t>(event));
}

} // namespace

QString soundEventKey(SoundEvent event)
{
    return QLatin1String(textOf(event).key);
}

QString soundEventDescription(SoundEvent event)
{
    return QLatin1String(textOf(event).description);
}

void PlayEventSound(SoundEvent event, qint16 soundsOn, IniAccessor &sndIni, SoundPlayer &player)
{
    if (soundsOn == 0) {
        return;
    }
    // The accessor stays on this key after the call.
    sndIni.setKey(soundEventKey(event));
    player.play(sndIni.value());
}
