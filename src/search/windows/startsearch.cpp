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
    SearchType type(session.SearchDone != 0, parent);
    CenterForm(&type, session.services.screen);
    type.exec();
    switch (type.choice()) {
    case SearchType::ContinueSearch:
        session.SearchMode = 2;
        CenterForm(results, session.services.screen);
        results->exec();
        break;
    case SearchType::NewFind: {
        session.SearchMode = 1;
        NewSearch dialog(session, results->resultList(), parent);
        CenterForm(&dialog, session.services.screen);
        if (dialog.exec() == QDialog::Accepted) {
            // Shown where it was last, not centred.
            results->exec();
            session.SearchDone = 1;
        }
        break;
    }
    case SearchType::Cancelled:
        break;
    }
}
