#pragma once

#include "search/catalogsearch.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class SearchResultModel;
class Session;

// The dialog that takes a new search ("Search"): the text (at most 20 characters) and whether it
// is looked for in the descriptions (the choice it opens with) or in the names. It closes
// accepted once a search has found something; the results list then holds the hits.
class NewSearch final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewSearch)

public:
    NewSearch(Session &session, SearchResultModel &results, QWidget *parent);

    SearchRequest request() const;

    // Searches the catalog with the request and fills the results list. Without a text, or when
    // nothing is found, the user is told and the dialog stays open.
    void RunSearch();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Session &m_session;
    SearchResultModel &m_results;
    QLineEdit *m_SearchText;
    QButtonGroup *m_sText;
    QPushButton *m_btnCancel = nullptr;
};
