/*
 * Turns an item model into plain texts and writes them to standard output in the chosen format.
 * tableOf() copies the headings and cells into a Table, which printTable() writes either as JSON
 * objects or as lines built by joined().
 */
#include "cli/clioutput.h"

#include "listings/export.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// A tab or a line break inside a text would split its row: each is written as a blank.
QString tabField(QString text)
{
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

QString joined(const QStringList &fields, ListingFormat format)
{
    QStringList written;
    for (const QString &field : fields) {
        // Only CSV can quote a field; tab-separated text has its separators blanked instead, so
        // "a<tab>b" becomes "a b".
        written.append(format == ListingFormat::Csv ? csvField(field) : tabField(field));
    }
    return written.join(format == ListingFormat::Csv ? u',' : u'\t');
}

} // namespace

std::optional<ListingFormat> listingFormatNamed(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("tsv")) {
        return ListingFormat::Tabs;
    }
    if (name == QLatin1String("csv")) {
        return ListingFormat::Csv;
    }
    if (name == QLatin1String("json")) {
        return ListingFormat::Json;
    }
    // Names match exactly and in lower case: "CSV" ends here.
    return std::nullopt;
}

Table tableOf(const QAbstractItemModel &model)
{
    Table table;
    for (int column = 0; column < model.columnCount(); ++column) {
        table.headings.append(model.headerData(column, Qt::Horizontal).toString());
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        // Indexes are made without a parent, so only top-level rows are read, each with one cell
        // per heading.
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.append(model.data(model.index(row, column)).toString());
        }
        table.rows.append(cells);
    }
    return table;
}

void printTable(const Table &table, ListingFormat format)
{
    // The stream flushes when it is destroyed, which covers the early return for JSON too.
    QTextStream out(stdout);
    if (format == ListingFormat::Json) {
        QJsonArray rows;
        for (const QStringList &cells : table.rows) {
            QJsonObject object;
            for (qsizetype column = 0; column < table.headings.size(); ++column) {
                // value() yields an empty text where a row is shorter than the headings. Headings
                // are the keys, so they must differ: a repeated one replaces the earlier cell.
                object.insert(table.headings.at(column), cells.value(column));
            }
            rows.append(object);
        }
        out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return;
    }
    // RFC 4180 ends CSV records with CR LF.
    const QString lineEnd = format == ListingFormat::Csv ? QStringLiteral("\r\n") : QStringLiteral("\n");
    out << joined(table.headings, format) << lineEnd;
    for (const QStringList &cells : table.rows) {
        out << joined(cells, format) << lineEnd;
    }
}
