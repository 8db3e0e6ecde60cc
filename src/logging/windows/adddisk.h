#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Session;

// The dialog that names a new diskette. Cancel only hides it, so the next add finds it again with
// its option as the user left it; a successful Accept ends it. Every showing clears the name and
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
    QPushButton *m_btnAccept;
};

// The add command: shows the add-disk dialog modally, making it a child of parent the first
// time (or after a successful add) and reusing the hidden one otherwise. Returns when the dialog
// is hidden or ended.
void AddNewDisk(Session &session, QWidget *parent);
