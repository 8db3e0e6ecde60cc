#pragma once

#include "search/duplicates.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class Session;

// The duplicates window ("Find Duplicates"): each name and size (and CRC, where entries have one)
// found on more than one disk, the copies under it with their disk, folder, archive and CRC; Goto (a double click,
// Enter) takes the main window to the chosen copy as a search hit does.
class DuplicatesWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DuplicatesWindow)

public:
    DuplicatesWindow(Session &session, const QList<DuplicateGroup> &groups, QWidget *parent);

    // Goes to the selected copy; a selected group goes to its first copy. Without a selection
    // nothing happens.
    void GotoDuplicate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &m_session;
    QList<DuplicateGroup> m_groups;
    QTreeWidget *m_GroupList;
    QPushButton *m_btnGoto;
};

// The Utilities menu's "Find Duplicates...": the search over the catalog, then the window.
void FindDuplicates(Session &session, QWidget *main);
