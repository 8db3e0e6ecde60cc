/*
 * Searches the catalog by name or by note and prints the hits as a table. The search hands back
 * its hits in two parts, which a result model takes over; each model row is then turned into a
 * text line and cut into columns.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "search/catalogsearch.h"
#include "search/searchresultmodel.h"
#include "search/searchrun.h"

int searchCommand(CliRun &run)
{
    run.expectArguments(0);
    const ListingFormat format = run.listingFormat();
    const bool byName = run.isSet(CliOption::Name);
    // Equal flags mean both options were given or neither, and both cases are refused.
    if (byName == run.isSet(CliOption::Note)) {
        throw UsageError{QStringLiteral("search takes --name PATTERN or --note TEXT.")};
    }
    const SearchRequest request{typedText(run.value(byName ? CliOption::Name : CliOption::Note)),
                                byName ? SearchField::Name : SearchField::Description};
    SearchRun found = runSearch(run.catalog(), request, run.messages(), [](SoundEvent) {});
    if (found.outcome != SearchOutcome::Found) {
        return CliFailed;
    }
    SearchResultModel results;
    results.setHits(std::move(found.hits), std::move(found.rest));
    // Comes before rowCount() below, so that the loop covers what this call leaves in the model.
    results.readAll();
    // The results window's line split at its tabs, the name without the blanks that pad it.
    Table table{
        {QStringLiteral("Name"), QStringLiteral("Where"), QStringLiteral("Disk or archive"), QStringLiteral("Disk ID")},
        {}};
    for (int row = 0; row < results.rowCount(); ++row) {
        QStringList fields = resultLine(results.hit(row)).split(u'\t');
        for (QString &field : fields) {
            field = field.trimmed();
        }
        // The ID comes from the hit itself, after the line's own fields, to stand under the last
        // heading.
        fields.append(QString::number(results.hit(row).diskId));
        table.rows.append(fields);
    }
    printTable(table, format);
    return CliDone;
}
