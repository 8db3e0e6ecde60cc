#pragma once

#include "platform/twips.h"

#include <QDialog>

class FolderBrowser;
class FolderChooser;
class QFrame;
class QLineEdit;
class QPushButton;
class Session;

// "Set File Manager": the file manager's command line, typed or picked from the drive, folder
// and file lists that "Browse..." shows. Accept stores the line in the settings file and in
// FileManagerPath; Cancel stores nothing.
class SetWinFile final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetWinFile)

public:
    SetWinFile(Session &session, FolderBrowser browser, QWidget *parent = nullptr);
    ~SetWinFile() override;

    bool expanded() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shape(bool expanded);
    void browse();
    void acceptCommandLine();

    Session &m_session;
    const TwipsLayout m_twips;
    QFrame *m_Frame;
    QLineEdit *m_NFile;
    QPushButton *m_cmdAccept;
    QPushButton *m_cmdCancel;
    QFrame *m_DFrame;
    FolderChooser *m_chooser;
};

// The choose-file-manager command: SetWinFile, centred and modal.
void ChooseFileManager(Session &session, QWidget *parent);
