#include "listings/windows/listsel.h"

#include "platform/qt/controls.h"

#include <QButtonGroup>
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

    connect(m_optLists, &QButtonGroup::idClicked, m_cmdAccept, [this] { m_cmdAccept->setEnabled(true); });
    connect(m_cmdAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Listing ListSel::chosen() const
{
    return static_cast<Listing>(m_optLists->checkedId());
}
