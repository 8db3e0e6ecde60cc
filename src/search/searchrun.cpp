/*
 * Makes the first part of a search and turns its end into an outcome, having told the user about
 * every outcome but Found. The hits and the reader then pass to the caller, who goes on reading
 * from where this stopped.
 */
#include "search/searchrun.h"

#include "catalog/catalogerror.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"

namespace {

// Enough hits to fill the results window, read before it opens; the rest are read while it shows.
constexpr qsizetype firstHits = 2000;

} // namespace

SearchRun runSearch(const Catalog &catalog, const SearchRequest &request, MessageBox &messages,
                    const std::function<void(SoundEvent)> &playEventSound)
{
    const QString title = QStringLiteral("Attention!");
    if (request.text.isEmpty()) {
        messages.show(QStringLiteral("Please specify something to search for!"), MessageBox::Exclamation, title);
        return {SearchOutcome::NoText, {}, {}};
    }
    SearchHits hits;
    std::unique_ptr<HitReader> rest;
    try {
        rest = std::make_unique<HitReader>(catalog, request);
        if (!rest->read(hits, firstHits)) {
            // False from read() means that nothing is left. Without a reader the results model
            // counts the list as complete and signals finished() at once.
            rest.reset();
        }
    } catch (const CatalogError &error) {
        showFailure(messages, error.text());
        return {SearchOutcome::Failed, {}, {}};
    }
    if (hits.isEmpty()) {
        playEventSound(SoundEvent::NotFound);
        messages.show(QStringLiteral("Cannot find what you are looking for!"), MessageBox::Exclamation, title);
        return {SearchOutcome::NotFound, {}, {}};
    }
    return {SearchOutcome::Found, std::move(hits), std::move(rest)};
}
