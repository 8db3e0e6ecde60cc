#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Session;

// The dialog that names a new diskette. Cancel only hides it, so the next add finds it again with
// its options as the user left them; a successful Accept ends it. "All folder levels" starts as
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
    Session &m_session;
    QLineEdit *m_NewName;
    QCheckBox *m_GetZip;
    QCheckBox *m_Descriptions;
    QCheckBox *m_AllLevels;
    QPushButton *m_btnAccept;
};

// The add command: shows the add-disk dialog modally, making it a child of parent the first
// time (or after a successful add) and reusing the hidden one otherwise. Returns when the dialog
// is hidden or ended.
void AddNewDisk(Session &session, QWidget *parent);
