#pragma once

#include <QList>
#include <QStringList>

#include <optional>

class QAbstractItemModel;

// How voldex-cli writes a listing on standard output: tab-separated with a header line, CSV
// (RFC 4180) with a header line, or a JSON array of objects keyed by the headings.
enum class ListingFormat { Tabs, Csv, Json };

// The format named by --format: "tsv" (or nothing), "csv", "json"; nothing for another name.
std::optional<ListingFormat> listingFormatNamed(const QString &name);

struct Table
{
    QStringList headings;
    QList<QStringList> rows;
};

// The texts a grid shows of the model: its headings and every cell's display text.
Table tableOf(const QAbstractItemModel &model);

void printTable(const Table &table, ListingFormat format);
