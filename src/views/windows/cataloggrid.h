#pragma once

#include <QList>
#include <QTableView>

// A grid over one of the catalog views: one whole row current at a time, columns sharing the
// grid's width in fixed proportions, and a press on a column heading (any mouse button)
// reported as that column's number, counted from 1. A cell too narrow for its text shows it
// shortened, and whole in a tooltip. It edits nothing in place.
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void applyColumnWidths();

    QList<int> m_columnWidths;
};
