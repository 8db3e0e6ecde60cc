/*
 * Answers drive queries from the state a test has set. Each query records its call before checking
 * the number, so calls for drives that do not exist show up in the record too.
 */
#include "support/scripteddrives.h"

#include "media/foldermedium.h"

void ScriptedDrives::insert(int number, const QString &folder, qint64 freeKB, qint16 type)
{
    Drive &target = drive(number);
    target.freeStatus = Done;
    target.freeKB = freeKB;
    target.typeStatus = Done;
    target.type = type;
    // Every call makes a new medium on the folder, so a drive can be opened repeatedly.
    target.openMedium = [folder] { return std::make_unique<FolderMedium>(folder); };
}

int ScriptedDrives::GetFreeDiskSpaceKB(int number, qint64 &freeKB)
{
    calls.append(QStringLiteral("free %1").arg(number));
    // Checked before drive() is called, whose at() throws for a number other than 1 or 2.
    if (number != 1 && number != 2) {
        return InvalidFreeSpaceParameter;
    }
    const Drive &answer = drive(number);
    if (answer.freeStatus == Done) {
        // On another status the caller's variable keeps its value.
        freeKB = answer.freeKB;
    }
    return answer.freeStatus;
}

int ScriptedDrives::GetFloppyDriveType(int number, qint16 &type)
{
    calls.append(QStringLiteral("type %1").arg(number));
    if (number != 1 && number != 2) {
        return InvalidTypeParameter;
    }
    const Drive &answer = drive(number);
    if (answer.typeStatus == Done) {
        type = answer.type;
    }
    return answer.typeStatus;
}

std::unique_ptr<Medium> ScriptedDrives::medium(int number)
{
    calls.append(QStringLiteral("medium %1").arg(number));
    // A wrong number and an empty drive both end in the MediumError below.
    if ((number == 1 || number == 2) && drive(number).openMedium) {
        return drive(number).openMedium();
    }
    throw MediumError(QStringLiteral("Drive not ready"));
}
