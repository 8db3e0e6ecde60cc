#pragma once

#include "media/systemdrives.h"
#include "platform/twips.h"

#include <QDialog>

#include <array>

class FolderBrowser;
class IniAccessor;
class FolderChooser;
class QLabel;
class QLineEdit;
class QRadioButton;
class Session;

// "Drives": what drive A: and drive B: read, a folder, a block device or an image file, in
// section [Drives] of the settings file. The option buttons pick the drive to change; a path is
// typed and set, or taken from the chooser's lists (a file by a double-click or Enter, the folder
// shown by "Use folder"). Each change is checked and goes to the settings file at once; there is no
// cancel. openFile tells image files from others, as the drives read them.
class SetDrives final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetDrives)

public:
    SetDrives(Session &session, MediumOpener openFile, FolderBrowser browser, QWidget *parent = nullptr);
    ~SetDrives() override;

private:
    struct DriveControls
    {
        QRadioButton *option;
        QLabel *entry; // what the drive names now
        QLabel *state; // what that is, or why no drive can read it
    };

    void selectDrive(int drive);
    // Checks the path and, when a drive can read it, writes it as the selected drive's entry.
    void setEntry(const QString &path);
    // The drive's entry of section [Drives].
    IniAccessor accessor(int drive) const;
    // What [Drives] names for the drive now, the default device when nothing.
    QString entry(int drive) const;
    void showEntry(int drive);

    Session &m_session;
    const TwipsLayout m_twips;
    MediumOpener m_openFile;
    int m_drive = 1; // the drive the path box and the chooser act on: 1 for A:, 2 for B:
    std::array<DriveControls, 2> m_drives{};
    QLineEdit *m_txtPath;
    FolderChooser *m_chooser;
};

// The drives command: SetDrives, centred and modal, reading image files with the FAT reader.
void ChooseDrives(Session &session, QWidget *parent);
