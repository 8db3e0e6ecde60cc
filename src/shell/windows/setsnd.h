#pragma once

#include "platform/twips.h"

#include <QDialog>

class FolderBrowser;
class FolderChooser;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class Session;
enum class SoundEvent : int;

// "Sound Assignments": one WAV file per program event, and the switch for all event sounds.
// Every change goes to section Sounds of the settings file at once; there is no cancel.
// The dialog starts narrow (the events); "Assign" widens it to show the WAV chooser.
class SetSnd final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetSnd)

public:
    SetSnd(Session &session, FolderBrowser browser, QWidget *parent = nullptr);
    ~SetSnd() override;

    bool wide() const { return m_wide; }

private:
    void shape(bool wide);
    void selectEvent(int line);
    void switchSounds(bool on);
    void assign(const QString &path);
    void folderShown();

    Session &m_session;
    const TwipsLayout m_twips;
    SoundEvent m_event;
    bool m_wide = false;
    QFrame *m_SndFrm;
    QCheckBox *m_SoundChk;
    QListWidget *m_Sounds;
    QLabel *m_WAVName;
    QPushButton *m_btnTest;
    FolderChooser *m_chooser;
    QWidget *m_chooserPart; // the chooser's lists and Test, shown while a file is assigned
};

// The assign-sounds command: SetSnd, centred and modal, starting in the current folder.
void AssignSounds(Session &session, QWidget *parent);
