#include "listings/windows/listsel.h"

#include "platform/qt/controls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ListSel::ListSel(bool zipChoosable, QWidget *parent)
    : QDialog(parent)
    , m_optLists(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("ListSel"));
    setWindowTitle(QStringLiteral("Print List"));
    auto *frame = new QGroupBox(this);
    auto *options = new QVBoxLayout(frame);
    const QStringList captions = {QStringLiteral("Diskette catalog"), QStringLiteral("Current disk's files"),
                                  QStringLiteral("Current ZIP's files")};
    for (int item = 0; item < captions.size(); ++item) {
        auto *option = named(new QRadioButton(captions.at(item), frame), QStringLiteral("optLists"), captions.at(item));
        m_optLists->addButton(option, item);
        option->installEventFilter(this);
        options->addWidget(option);
    }
    m_optLists->button(static_cast<int>(Listing::CurrentZipFiles))->setEnabled(zipChoosable);

    const QString accept = QStringLiteral("&Accept");
    m_cmdAccept = named(new QPushButton(accept, this), QStringLiteral("cmdAccept"), accept);
    m_cmdAccept->setEnabled(false);
    const QString cancel = QStringLiteral("&Cancel");
    auto *cmdCancel = named(new QPushButton(cancel, this), QStringLiteral("cmdCancel"), cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdAccept);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Any option chosen, by a click, a key or a screen reader's action, makes a listing to accept.
    connect(m_optLists, &QButtonGroup::idToggled, m_cmdAccept, [this](int, bool on) {
        if (on) {
            m_cmdAccept->setEnabled(true);
        }
    });
    connect(m_cmdAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ListSel::eventFilter(QObject *watched, QEvent *event)
{
    // The options are chosen from the keyboard: the one with the focus shows its frame from the
    // start, as it would after Tab (the style draws it only once the keyboard moved the focus).
    if (event->type() == QEvent::FocusIn) {
        setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return QDialog::eventFilter(watched, event);
}

Listing ListSel::chosen() const
{
    return static_cast<Listing>(m_optLists->checkedId());
}
