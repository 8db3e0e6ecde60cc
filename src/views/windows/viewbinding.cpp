/*
 * Three connections and one closing call keep grid, view and box in step: a row change in the view
 * runs showCurrent, a row change in the grid asks the view, and typing goes to the view.
 */
#include "views/windows/viewbinding.h"

#include "views/catalogview.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>

void bindView(QAbstractItemView *grid, CatalogView &view, QPlainTextEdit *box)
{
    auto showCurrent = [grid, &view, box] {
        const int row = view.currentRow();
        if (row >= 0 && grid->currentIndex().row() != row) {
            grid->setCurrentIndex(view.index(row, 0));
        }
        // Without the blocker, setPlainText would emit textChanged, and the description just shown
        // would go back to the view as an edit.
        const QSignalBlocker blocker(box);
        box->setPlainText(view.description());
        box->setReadOnly(row < 0);
    };
    QObject::connect(&view, &CatalogView::currentRowChanged, grid, showCurrent);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid, &view](const QModelIndex &current) {
                         if (current.isValid() && !view.setCurrentRow(current.row())) {
                             grid->setCurrentIndex(view.index(view.currentRow(), 0));
                         }
                     });
    QObject::connect(box, &QPlainTextEdit::textChanged, &view,
                     [&view, box] { view.editDescription(box->toPlainText()); });
    showCurrent();
}
