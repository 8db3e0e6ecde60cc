#include "search/nameindexpass.h"

#include "catalog/enginestatement.h"

#include <algorithm>
#include <vector>

namespace Duplicates {

namespace {

// The rows of one table in the order of its name and size index, taken out of the engine in one
// go, so that the merge of the two tables looks at memory alone: the names and folders one after
// another in one buffer, each ended by a NUL, and beside them each row's size, identity (FileID,
// or ItemID) and holder (the disk, or the archive's FileID).
struct IndexRows
{
    struct Entry
    {
        qint64 size = 0;
        qint64 id = 0;
        qint64 holder = 0;
        std::size_t name = 0; // where the name starts in text
        std::size_t path = 0; // where the folder starts in text (an entry's is empty)
        bool ascii = true;    // the name is of ASCII alone
    };

    SearchHit::Kind kind = SearchHit::File;
    std::string text;
    std::vector<Entry> entries;

    const char *name(std::size_t at) const { return text.data() + entries[at].name; }
    Row row(std::size_t at) const
    {
        const Entry &entry = entries[at];
        return {kind, entry.id, entry.holder, QString::fromUtf8(name(at)), QString::fromUtf8(text.data() + entry.path)};
    }
};

bool isAscii(const char *text, std::size_t bytes)
{
    return std::all_of(text, text + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One table's name and size index: what a row gives (name, size, holder, identity and folder),
// its name column, and its order.
struct NameSizeIndex
{
    SearchHit::Kind kind;
    const char *select;
    const char *name;
    const char *order;
};

const NameSizeIndex filesIndex{SearchHit::File,
                               "SELECT FileName, FileSize, ID, FileID, FilePath FROM Files INDEXED BY FilesByNameSize",
                               "FileName", "FileName COLLATE NOCASE, FileSize"};
const NameSizeIndex entriesIndex{
    SearchHit::ZipEntry,
    "SELECT ItemFileName, ItemUncompressed, FileID, ItemID, '' FROM ZipInfo INDEXED BY ZipInfoByNameSize",
    "ItemFileName", "ItemFileName COLLATE NOCASE, ItemUncompressed"};

// The rows of one index whose names lie in the range.
IndexRows readIndex(sqlite3 *engine, const NameSizeIndex &table, const NameRange &range)
{
    std::string statement = table.select;
    std::vector<const std::string *> bounds;
    const auto bound = [&](const std::optional<std::string> &end, const char *comparison) {
        if (end) {
            statement +=
                std::string(bounds.empty() ? " WHERE " : " AND ") + table.name + " COLLATE NOCASE " + comparison + " ?";
            bounds.push_back(&*end);
        }
    };
    bound(range.from, ">=");
    bound(range.to, "<");
    statement += std::string(" ORDER BY ") + table.order;
    IndexRows index;
    index.kind = table.kind;
    EngineStatement rows(engine, statement);
    for (std::size_t parameter = 0; parameter < bounds.size(); ++parameter) {
        rows.bind(int(parameter) + 1, *bounds[parameter]);
    }
    // A text column's bytes, counted after the text is fetched, as the engine asks.
    const auto append = [&](int column) {
        const std::size_t at = index.text.size();
        const char *text = rows.text(column);
        const auto bytes = std::size_t(rows.bytes(column));
        index.text.append(text ? text : "", bytes).push_back('\0');
        return at;
    };
    while (rows.step()) {
        IndexRows::Entry entry;
        entry.size = rows.integer(1);
        entry.id = rows.integer(3);
        entry.holder = rows.integer(2);
        entry.name = append(0);
        entry.ascii = isAscii(index.text.data() + entry.name, index.text.size() - entry.name - 1);
        entry.path = append(4);
        index.entries.push_back(entry);
    }
    return index;
}

// The order of both indexes: the name with A to Z folded (the engine's NOCASE), then the size.
int compareKeys(const char *leftName, qint64 leftSize, const char *rightName, qint64 rightSize)
{
    if (const int order = sqlite3_stricmp(leftName, rightName); order != 0) {
        return order;
    }
    return leftSize < rightSize ? -1 : (leftSize > rightSize ? 1 : 0);
}

// A name of ASCII alone as foldedName folds it, without its look at every character's case.
QString foldedAscii(const QString &name)
{
    return name.toLower();
}

// Where the merge of the two indexes has come to in one of them.
struct IndexPlace
{
    const IndexRows *index = nullptr;
    std::size_t at = 0;

    bool atEnd() const { return at == index->entries.size(); }
    const IndexRows::Entry &entry() const { return index->entries[at]; }
    const char *name() const { return index->name(at); }
    Row row() const { return index->row(at); }
};

Candidates candidateRows(const IndexRows &fileRows, const IndexRows &entryRows)
{
    IndexPlace files{&fileRows};
    IndexPlace entries{&entryRows};
    Candidates groups;
    // The last row of A to Z alone, and the run of rows of its key so far, which it begins once a
    // second joins it.
    std::optional<IndexPlace> last;
    QList<Row> run;
    const auto closeRun = [&] {
        if (!run.isEmpty()) {
            groups.runs.append({{foldedAscii(run.first().name), last->entry().size}, std::move(run)});
            run = {};
        }
    };
    while (!files.atEnd() || !entries.atEnd()) {
        const bool fileFirst =
            entries.atEnd() || (!files.atEnd() && compareKeys(files.name(), files.entry().size, entries.name(),
                                                              entries.entry().size) <= 0);
        IndexPlace &place = fileFirst ? files : entries;
        const IndexRows::Entry &entry = place.entry();
        if (!entry.ascii) {
            Row row = place.row();
            groups.folded[{foldedName(row.name), entry.size}].append(std::move(row));
        } else if (last && last->entry().size == entry.size && sqlite3_stricmp(last->name(), place.name()) == 0) {
            if (run.isEmpty()) {
                run.append(last->row());
            }
            run.append(place.row());
        } else {
            closeRun();
            last = place;
        }
        ++place.at;
    }
    closeRun();
    return groups;
}

} // namespace

Candidates indexCandidates(sqlite3 *engine, const NameRange &range)
{
    return candidateRows(readIndex(engine, filesIndex, range), readIndex(engine, entriesIndex, range));
}

QList<NameRange> nameRanges(sqlite3 *engine, int count)
{
    constexpr int samples = 64;
    const std::pair<const char *, const char *> tables[] = {
        {"SELECT (SELECT min(FileID) FROM Files), (SELECT max(FileID) FROM Files)",
         "SELECT FileName FROM Files WHERE FileID >= ? LIMIT 1"},
        {"SELECT (SELECT min(ItemID) FROM ZipInfo), (SELECT max(ItemID) FROM ZipInfo)",
         "SELECT ItemFileName FROM ZipInfo WHERE ItemID >= ? LIMIT 1"}};
    std::pair<qint64, qint64> spans[2];
    qint64 total = 0;
    for (int table = 0; table < 2; ++table) {
        EngineStatement span(engine, tables[table].first);
        span.step();
        spans[table] = {span.integer(0), span.isNull(0) ? 0 : span.integer(1) - span.integer(0) + 1};
        total += spans[table].second;
    }
    std::vector<std::string> names;
    for (int table = 0; table < 2 && total > 0; ++table) {
        EngineStatement name(engine, tables[table].second);
        const auto [first, span] = spans[table];
        const qint64 taken = (span * samples + total - 1) / total;
        for (qint64 sample = 0; sample < taken; ++sample) {
            name.reset();
            name.bind(1, first + span * sample / taken);
            while (name.step()) {
                names.emplace_back(name.text(0), std::size_t(name.bytes(0)));
            }
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string &l, const std::string &r) { return sqlite3_stricmp(l.c_str(), r.c_str()) < 0; });
    QList<NameRange> ranges{{}};
    for (int range = 1; range < count; ++range) {
        const std::size_t at = names.size() * std::size_t(range) / std::size_t(count);
        if (at < names.size() &&
            (!ranges.last().from || sqlite3_stricmp(ranges.last().from->c_str(), names[at].c_str()) < 0)) {
            ranges.last().to = names[at];
            ranges.append({names[at], {}});
        }
    }
    return ranges;
}

} // namespace Duplicates
