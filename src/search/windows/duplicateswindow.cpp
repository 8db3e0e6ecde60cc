/*
 * Finds the names that are on more than one disk and shows them in a modal window, as a tree of
 * groups with their copies. The search is made first, and the window opens only when there is
 * something to list. Every line of the tree carries the indices of its group and copy in m_groups,
 * which lead from the selected line back to a hit. Double click, the Goto button and Enter all end
 * in GotoDuplicate(), which closes the window only when the main window's views could be moved to
 * that hit.
 */
#include "search/windows/duplicateswindow.h"

#include "catalog/catalogerror.h"
#include "logging/windows/zipform.h"
#include "platform/countformat.h"
#include "platform/messagebox.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "search/windows/gotohit.h"
#include "shell/session.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Find Duplicates");
// Where an item's copy is: the group's index and the copy's, -1 on a group's own line.
constexpr int groupRole = Qt::UserRole;
constexpr int copyRole = Qt::UserRole + 1;

} // namespace

// The window keeps its own list of the groups and never changes it after this, so the indices
// stored in the lines stay right. The session is held by reference and must outlive the window.
DuplicatesWindow::DuplicatesWindow(Session &session, const QList<DuplicateGroup> &groups, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_groups(groups)
{
    setObjectName(QStringLiteral("DuplicatesWindow"));
    setWindowTitle(caption);
    const qreal dpi = session.services.screen.logicalDpi();

    QFrame *listFrame = panel(QStringLiteral("ListFrame"), this);
    m_GroupList = named(new QTreeWidget(listFrame), QStringLiteral("GroupList"), QStringLiteral("Duplicates"));
    // The listing's columns but the group's number, which the tree shows by its lines.
    const QStringList headings = duplicateHeadings().mid(1);
    m_GroupList->setHeaderLabels(headings);
    m_GroupList->setUniformRowHeights(true);
    m_GroupList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_GroupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click goes to the copy, so it must not fold or unfold the group as well.
    m_GroupList->setExpandsOnDoubleClick(false);
    m_GroupList->installEventFilter(this);
    QList<QTreeWidgetItem *> items;
    for (qsizetype group = 0; group < m_groups.size(); ++group) {
        const DuplicateGroup &duplicate = m_groups.at(group);
        // The group's line: its name, size and count of copies, and its CRC in the CRC column.
        QStringList groupLine(headings.size());
        groupLine[0] = duplicate.name;
        groupLine[1] = QString::number(duplicate.size);
        groupLine[2] = formatCount(duplicate.copies.size()) + QStringLiteral(" copies");
        // The CRC goes in the last column however many headings there are; the columns between the
        // count of copies and the CRC stay empty on a group's line.
        groupLine.last() = crcText(duplicate.crc);
        auto *item = new QTreeWidgetItem(groupLine);
        item->setData(0, groupRole, int(group));
        // GotoDuplicate() takes -1 as the group's first copy.
        item->setData(0, copyRole, -1);
        for (qsizetype copy = 0; copy < duplicate.copies.size(); ++copy) {
            // The first field, the group's number, is cut off just as it is from the headings, so
            // that fields and columns match.
            auto *line =
                new QTreeWidgetItem(item, duplicateFields(group + 1, duplicate, duplicate.copies.at(copy)).mid(1));
            line->setData(0, groupRole, int(group));
            line->setData(0, copyRole, int(copy));
        }
        items.append(item);
    }
    // The groups are built without a tree and handed over in one call; from then on the tree owns
    // them and the copies under them.
    m_GroupList->addTopLevelItems(items);
    m_GroupList->expandAll();
    m_GroupList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    (new QVBoxLayout(listFrame))->addWidget(m_GroupList);

    auto *count =
        new QLabel(m_groups.size() == 1 ? QStringLiteral("1 name on more than one disk")
                                        : formatCount(m_groups.size()) + QStringLiteral(" names on more than one disk"),
                   this);
    count->setObjectName(QStringLiteral("lblGroups"));

    QFrame *buttonFrame = panel(QStringLiteral("ButtonFrame"), this);
    m_btnGoto = commandButton(QStringLiteral("btnGoto"), QStringLiteral("&Goto"), buttonFrame);
    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("D&one"), buttonFrame);
    buttonRow({m_btnGoto, btnDone}, buttonFrame);
    m_btnGoto->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listFrame, 1);
    layout->addWidget(count);
    layout->addWidget(buttonFrame);
    // At 96 dpi this is 600 by 320 pixels, a twip being 1/1440 of an inch.
    resize(twipsToPixels(9000, dpi), twipsToPixels(4800, dpi));

    connect(m_GroupList, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_btnGoto->setEnabled(!m_GroupList->selectedItems().isEmpty()); });
    connect(m_GroupList, &QTreeWidget::itemDoubleClicked, this, &DuplicatesWindow::GotoDuplicate);
    connect(m_btnGoto, &QPushButton::clicked, this, &DuplicatesWindow::GotoDuplicate);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
}

bool DuplicatesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_GroupList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GotoDuplicate();
            // The key is used up here, so the tree does not handle it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DuplicatesWindow::GotoDuplicate()
{
    const QList<QTreeWidgetItem *> selected = m_GroupList->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const DuplicateGroup &group = m_groups.at(selected.constFirst()->data(0, groupRole).toInt());
    const int copy = selected.constFirst()->data(0, copyRole).toInt();
    // A group's line gives copy -1 and so takes copy 0, while the line of its third copy gives 2.
    const SearchHit hit = group.copies.at(copy < 0 ? 0 : copy).hit;
    // The user stays in this window and can choose another copy when the views could not be moved.
    if (!moveViewsToHit(m_session, hit, caption)) {
        return;
    }
    // Accepting only hides the window and lets exec() return later, so the members and the hit can
    // still be used below. The archive's form gets the main window as its parent, since this
    // window is on its way out.
    accept();
    if (hit.kind == SearchHit::ZipEntry) {
        OpenZipForm(m_session, parentWidget(), hit.itemId);
    }
}

void FindDuplicates(Session &session, QWidget *main)
{
    QList<DuplicateGroup> groups;
    try {
        groups = findDuplicates(*session.catalog());
    } catch (const CatalogError &error) {
        showFailure(session.services.messages, error.text());
        return;
    }
    if (groups.isEmpty()) {
        session.services.messages.show(QStringLiteral("No file or entry is on more than one disk."),
                                       MessageBox::Information, caption);
        return;
    }
    // The window lives on the stack, and exec() returns only when it is closed, so the session and
    // the main window need to last just that long.
    DuplicatesWindow window(session, groups, main);
    window.exec();
}
