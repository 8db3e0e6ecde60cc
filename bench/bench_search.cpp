// A search over a large catalog: how long the queries, the sorting of the results list and its
// first showing take, for a search that hits every row, one that hits a few in a hundred and one
// that hits a handful. Each size is run at a quarter and at the whole, so the printed ratio shows
// whether the work grows with the rows or faster.
//
//   bench_search [files]     default 1000000: that many files and as many archive entries
//
// Prints the timings. Exits non-zero when the search that hits every row takes more than eight
// times as long at the full size as at the quarter (n log n filling grows about five times there,
// quadratic filling sixteen), or when a search that hits a part of the rows takes longer than
// about a second at the full size. The search that hits every row has no time target: each of its
// two million lines costs the engine's reading of a row, and reading a million rows alone takes
// about a second on the machine this was written on. The catalogs live in a temporary folder.

#include "benchcatalog.h"
#include "catalog/catalog.h"
#include "search/catalogsearch.h"
#include "search/searchresultmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// "About a second" for a search over the whole catalog that hits a part of it.
constexpr qint64 targetMs = 1200;
// Four times the rows and lines; room for a larger catalog's slower reads.
constexpr double mostGrowth = 8.0;
struct Timing
{
    qint64 hits = 0;
    qint64 clearMs = 0; // the lines of the search before
    qint64 queryMs = 0;
    qint64 sortMs = 0;
    qint64 showMs = 0;
    qint64 total() const { return clearMs + queryMs + sortMs + showMs; }
};

Timing measure(const Catalog &catalog, const SearchRequest &request, SearchResultModel &model, QListView &list)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    model.clear();
    timing.clearMs = timer.restart();
    QList<SearchHit> hits = findHits(catalog, request);
    timing.queryMs = timer.restart();
    timing.hits = hits.size();
    model.setHits(std::move(hits));
    timing.sortMs = timer.restart();
    list.viewport()->repaint();
    timing.showMs = timer.elapsed();
    return timing;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QList<SearchRequest> searches = {{QStringLiteral("*"), SearchField::Name},
                                           {QStringLiteral("game"), SearchField::Description},
                                           {QStringLiteral("?00012??.*"), SearchField::Name}};
    QTemporaryDir folder;
    SearchResultModel model;
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&model);
    list.resize(440, 320);
    list.show();

    bool onTarget = true;
    std::printf("%9s %-18s %8s %8s %8s %8s %8s %8s\n", "files", "search", "hits", "clear", "query", "sort", "show",
                "total");
    QList<qint64> quarter;
    for (const int size : {files / 4, files}) {
        const QString path = folder.filePath(QStringLiteral("catalog-%1.mdb").arg(size));
        QElapsedTimer making;
        making.start();
        makeBenchCatalog(path, size);
        std::printf("%9d made in %lld ms (files and as many entries)\n", size,
                    static_cast<long long>(making.elapsed()));
        const auto catalog = Catalog::open(path);
        for (int s = 0; s < searches.size(); ++s) {
            const SearchRequest &request = searches.at(s);
            const Timing timing = measure(*catalog, request, model, list);
            const QString label =
                (request.field == SearchField::Name ? QStringLiteral("name ") : QStringLiteral("note ")) + request.text;
            std::printf("%9d %-18s %8lld %5lld ms %5lld ms %5lld ms %5lld ms %5lld ms", size, qPrintable(label),
                        static_cast<long long>(timing.hits), static_cast<long long>(timing.clearMs),
                        static_cast<long long>(timing.queryMs), static_cast<long long>(timing.sortMs),
                        static_cast<long long>(timing.showMs), static_cast<long long>(timing.total()));
            if (size == files / 4) {
                quarter.append(timing.total());
                std::printf("\n");
                continue;
            }
            const double growth = double(timing.total()) / double(qMax<qint64>(1, quarter.at(s)));
            const bool everyRow = request.text == QLatin1String("*");
            const bool missed = everyRow ? growth > mostGrowth : timing.total() > targetMs;
            std::printf("   x%.1f of the quarter%s\n", growth, missed ? "   MISSED" : "");
            onTarget = onTarget && !missed;
        }
        model.clear();
    }
    std::printf("targets (every row a hit: growth at most x%.0f; part of the rows: %lld ms): %s\n", mostGrowth,
                static_cast<long long>(targetMs), onTarget ? "met" : "MISSED");
    return onTarget ? 0 : 1;
}
