#pragma once

#include <QString>

class IniAccessor;
class SoundPlayer;

// The program events that can play a sound. The code of an event is its place in the list of
// descriptions sorted alphabetically, as the sound assignment dialog lists them.
enum class SoundEvent : int {
    AddDisk = 0,
    CallFM = 1,
    ConfirmUpdate = 2,
    DeleteDisk = 3,
    NewSearch = 4,
    EndAdd = 5,
    EndUpdate = 6,
    NotFound = 7,
    MaintainDB = 8,
    NoDiskette = 9,
    EndProgram = 10,
    StartProgram = 11,
    ReadingDisk = 12,
    UpdateDisk = 13,
    ZipDetails = 14,
};

inline constexpr int soundEventCount = 15;

// The event's key in section Sounds of the settings file, e.g. "AddDisk".
QString soundEventKey(SoundEvent event);
// The event's description as the sound assignment dialog shows it, e.g. "Adding a disk".
QString soundEventDescription(SoundEvent event);

// Plays the WAV file assigned to the event, unless sounds are off (soundsOn == 0). The settings
// file is read on every call through sndIni (section Sounds), so a change made meanwhile counts.
// Returns at once; a missing key, an empty value or an unplayable file gives silence.
void PlayEventSound(SoundEvent event, qint16 soundsOn, IniAccessor &sndIni, SoundPlayer &player);
