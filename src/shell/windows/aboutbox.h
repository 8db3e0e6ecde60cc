#pragma once

#include <QDialog>

class Session;

// "About Voldex...": the logo, the program's name and version, and "Ok".
class AboutBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutBox)

public:
    explicit AboutBox(Session &session, QWidget *parent = nullptr);
    ~AboutBox() override;
};

// The about command: AboutBox, centred and modal.
void ShowAbout(Session &session, QWidget *parent);
