#pragma once

#include <QList>
#include <QTableView>

// A grid over one of the catalog views: one whole row current at a time, columns sharing the
// grid's width in fixed proportions, and a press on a column heading (any mouse button)
// reported as that column's number, counted from 1. A cell too narrow for its text shows it
// shortened, and whole in a tooltip. It edits nothing in place. Ctrl+C (the system's copy key)
// puts the selected rows on the clipboard as tab-separated text, the heading's captions first, and
// wins over a menu shortcut of the same key while the grid has the focus.
class CatalogGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGrid)

public:
    CatalogGrid(const QString &name, QList<int> columnWidths, QWidget *parent);

    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    void headingPressed(int column);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void applyColumnWidths();
    void copySelectedRows() const;

    QList<int> m_columnWidths;
};
