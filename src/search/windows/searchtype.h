#pragma once

#include <QDialog>

// The first search dialog ("Search"): go back to the hits of the last search, start a new one, or
// cancel.
class SearchType final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchType)

public:
    enum Choice { Cancelled, ContinueSearch, NewFind };

    // Continuing is offered only once a search with hits has been shown.
    SearchType(bool canContinue, QWidget *parent);

    Choice choice() const { return m_choice; }

private:
    Choice m_choice = Cancelled;
};
