/*
 * Runs one search command from the first question to the results window. The results window is
 * fetched before the question because both branches need it: a continued search shows the lines it
 * still holds, and a new one hands its model to NewSearch to work on.
 */
#include "search/windows/startsearch.h"

#include "platform/qt/centerform.h"
#include "search/windows/newsearch.h"
#include "search/windows/searchresults.h"
#include "search/windows/searchtype.h"
#include "shell/session.h"

void StartSearch(Session &session, QWidget *parent)
{
    if (session.DiskData.rowCount() == 0) {
        return;
    }
    if (!session.DiskData.updateRecord() || !session.FileData.updateRecord()) {
        return;
    }
    SearchResults *results = LoadSearchResults(session, parent);
    SearchType type(session.search.done, parent);
    CenterForm(&type, session.services.screen);
    type.exec();
    switch (type.choice()) {
    case SearchType::ContinueSearch:
        CenterForm(results, session.services.screen);
        results->showHits(SearchResults::ContinuedHits);
        break;
    case SearchType::NewFind: {
        NewSearch dialog(session, results->resultList(), parent);
        CenterForm(&dialog, session.services.screen);
        if (dialog.exec() == QDialog::Accepted) {
            // Shown where it was last, not centred.
            results->showHits(SearchResults::NewHits);
            // Reached after the modal results window is hidden; a cancelled NewSearch leaves done
            // unchanged.
            session.search.done = true;
        }
        break;
    }
    case SearchType::Cancelled:
        break;
    }
}
