#pragma once

#include "search/searchresultmodel.h"

#include <QDialog>

class QLabel;
class QTableView;
class QPushButton;
class Session;

// The results window ("Search Results"): the rows of the last search (see SearchResultModel), the text searched for,
// Goto and Done. It is made once and only hidden between searches, so its lines stay for a
// continued search until the next search replaces them.
class SearchResults final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResults)

public:
    SearchResults(Session &session, QWidget *parent);

    SearchResultModel &resultList() { return m_results; }

    // How the window opens: on the lines of a search just made, Goto waits for a line to be
    // chosen; on those of a continued search, it is there at once.
    enum Showing { NewHits, ContinuedHits };
    // Shows the window modally as it was last placed; returns when it is hidden.
    void showHits(Showing showing);

    // Takes the main window to the selected line's hit: its disk and file, and for an archive
    // entry the ZIP details window on that entry. A hit no longer in the catalog is reported and
    // the window stays. Without a selected line nothing happens.
    void GotoSearchHit();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool moveViewsTo(const SearchHit &hit);
    // A heading clicked: the rows by its column (-1: in the order of their lines), under the
    // hourglass, since every hit's details may be read for it.
    void sortBy(int column, Qt::SortOrder order);
    // Reads the hits still unread; false when the engine failed, which the user was told.
    bool readAllHits();
    void returnToSavedDisk();

    Session &m_session;
    SearchResultModel m_results;
    QTableView *m_ResultList;
    QLabel *m_Statement;
    QLabel *m_lblHits;
    QPushButton *m_btnGoto;
    Showing m_showing = NewHits;
};

// The results window of the main window, made hidden on its first use (start-up makes it).
SearchResults *LoadSearchResults(Session &session, QWidget *main);
