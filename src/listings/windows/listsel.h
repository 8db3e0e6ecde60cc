#pragma once

#include "listings/listings.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;

// The list-choice dialog ("Print List"): which listing to print. "Current ZIP's files" can be
// chosen only for an archive whose entries are logged; Accept waits until a listing is chosen.
class ListSel final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListSel)

public:
    explicit ListSel(bool zipChoosable, QWidget *parent = nullptr);

    // Valid once the dialog was accepted.
    Listing chosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_optLists;
    QPushButton *m_cmdAccept;
};
