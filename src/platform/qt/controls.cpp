#include "platform/qt/controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    return button;
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *parent)
{
    auto *row = parent ? new QHBoxLayout(parent) : new QHBoxLayout;
    row->addStretch();
    for (QWidget *button : buttons) {
        row->addWidget(button);
    }
    return row;
}
