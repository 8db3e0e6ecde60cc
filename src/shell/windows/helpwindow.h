#pragma once

#include <QWidget>

class QTextBrowser;
class Session;

// The user's manual, compiled into the program: a browser over its pages with Contents, Back
// and Forward. It is not modal; the program goes on while it is open.
class HelpWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpWindow)

public:
    explicit HelpWindow(Session &session, QWidget *parent = nullptr);
    ~HelpWindow() override;

    void showContents();
    QUrl page() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_txtHelp;
};

// The help command: shows the manual's contents page in the help window, opening the window
// when it is not open yet.
void ShowHelp(Session &session, QWidget *parent);
