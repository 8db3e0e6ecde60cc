#pragma once

#include "search/catalogsearch.h"

#include <functional>
#include <memory>

class Catalog;
class MessageBox;
enum class SoundEvent : int;

// What a new search came to.
enum class SearchOutcome {
    Found,    // the hits are there
    NoText,   // nothing was asked for: "Please specify something to search for!"
    NotFound, // no hit: NotFound played, "Cannot find what you are looking for!"
    Failed,   // the engine failed, and its text was shown
};

struct SearchRun
{
    SearchOutcome outcome = SearchOutcome::Failed;
    // Found only: the first hits (the file hits, then the entry hits), and the reader of the rest
    // when there are more.
    SearchHits hits;
    std::unique_ptr<HitReader> rest;
};

// The search command's routine: searches the catalog as the request says and returns its first
// hits with the reader of the rest, or tells the user why there are none.
SearchRun runSearch(const Catalog &catalog, const SearchRequest &request, MessageBox &messages,
                    const std::function<void(SoundEvent)> &playEventSound);
