#include "views/windows/cataloggrid.h"

#include "platform/qt/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <numeric>

CatalogGrid::CatalogGrid(const QString &name, QList<int> columnWidths, QWidget *parent)
    : QTableView(parent)
    , m_columnWidths(std::move(columnWidths))
{
    setObjectName(name);
    QFont small = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    small.setPointSizeF(8.25);
    setFont(small);
    // Selected rows keep the palette's own pair.
    greyOnLightPalette(this, {QPalette::Base, QPalette::Window}, QColor(192, 192, 192));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of moving between its cells.
    setTabKeyNavigation(false);
    // Rows of one height: the grid then never measures rows it does not show.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->viewport()->installEventFilter(this);
}

void CatalogGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // A refresh resets the model, and with it the heading's section sizes.
    connect(model, &QAbstractItemModel::modelReset, this, &CatalogGrid::applyColumnWidths);
    applyColumnWidths();
}

bool CatalogGrid::event(QEvent *event)
{
    // The copy key is the grid's own while it has the focus: the menu shortcut that shares it
    // (Compact database) must not run from a grid.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void CatalogGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CatalogGrid::copySelectedRows() const
{
    const QAbstractItemModel *grid = model();
    if (!grid) {
        return;
    }
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    if (rows.isEmpty() && currentIndex().isValid()) {
        rows.append(currentIndex().row());
    }
    std::sort(rows.begin(), rows.end());
    // A cell's text is the grid's own; a tab or line break inside one would split it.
    const auto line = [grid](auto cellText) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QString text = cellText(column);
            for (const QChar breaking : {u'\t', u'\n', u'\r'}) {
                text.replace(breaking, QLatin1Char(' '));
            }
            cells.append(text);
        }
        return cells.join(QLatin1Char('\t'));
    };
    QStringList lines{line([grid](int column) { return grid->headerData(column, Qt::Horizontal).toString(); })};
    for (const int row : rows) {
        lines.append(line([grid, row](int column) { return grid->index(row, column).data().toString(); }));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

bool CatalogGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int section = horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (section >= 0) {
            Q_EMIT headingPressed(section + 1);
        }
    }
    return QTableView::eventFilter(watched, event);
}

void CatalogGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

bool CatalogGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip) {
        return QTableView::viewportEvent(event);
    }
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    // The item views leave a margin of the focus frame's and one pixel on either side of a text.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    if (index.isValid() && fontMetrics().horizontalAdvance(text) + margins > cell.width()) {
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void CatalogGrid::applyColumnWidths()
{
    const int total = std::accumulate(m_columnWidths.cbegin(), m_columnWidths.cend(), 0);
    const int room = viewport()->width();
    for (int column = 0; column < m_columnWidths.size(); ++column) {
        horizontalHeader()->resizeSection(column, room * m_columnWidths.at(column) / total);
    }
}
