#pragma once

class CatalogView;
class QAbstractItemView;
class QPlainTextEdit;

// Binds a grid showing a catalog view, and the text box of the view's descriptions, to the view:
// the grid's current row and the view's follow each other; the box shows and edits the current
// row's description and takes no typing while there is no row. When the view refuses a move (the
// edit pending could not be saved), the grid stays on the row of the edit.
void bindView(QAbstractItemView *grid, CatalogView &view, QPlainTextEdit *box);
