#pragma once

#include "media/windows/pointeddrives.h"

#include <QDialog>
#include <QStringList>

// The longest name a disk takes, in characters as the user sees them.
constexpr int longestDiskName = 25;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The dialog that names a new diskette and says what to read it from ("From:"): the drives, as the
// program always chose between A: and B:, one drive, or a folder or an image file taken with a
// chooser. Cancel only hides it, so the next add finds it again with its options and source as the
// user left them; a successful Accept ends it. "All folder levels" starts as
// the settings' AllLevels says and, on a successful Accept, is written back to them. Every showing clears the name and
// plays the AddDisk sound.
class AddDisk final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddDisk)

public:
    AddDisk(Session &session, QWidget *parent);
    ~AddDisk() override;

    // Checks the name, then adds the diskette under it; the dialog stays open when it stops early.
    void AcceptNewDisk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The source picked in "From:"; a folder or an image first asks for the path, and a chooser
    // cancelled leaves the source as it was.
    void chooseSource(int index);

    Session &m_session;
    MediumSource m_source;
    QLineEdit *m_NewName;
    QComboBox *m_cboFrom;
    QLabel *m_lblSource;
    QCheckBox *m_GetZip;
    QCheckBox *m_Descriptions;
    QCheckBox *m_AllLevels;
    QPushButton *m_btnAccept;
};

// The add command: shows the add-disk dialog modally, making it a child of parent the first
// time (or after a successful add) and reusing the hidden one otherwise. Returns when the dialog
// is hidden or ended.
void AddNewDisk(Session &session, QWidget *parent);

// Adds each folder or image file (dropped on the main window) as a disk: one is named by the user,
// its file name offered; several are named by their file names and added one after the other
// under one progress window, going on past one that cannot be read.
void AddDroppedMedia(Session &session, const QStringList &paths, QWidget *parent);
