#pragma once

#include "search/searchhits.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <span>

class Catalog;

// Where a hit lies and what it is, as the results list shows it beside the hit's name: the
// folder (a file's own; for an archive entry, its archive's), the size (an entry's unpacked
// size), the date and time, and the disk's name. A hit whose rows are gone since it was found
// has none of them.
struct HitDetails
{
    QString folder;
    qint64 size = 0;
    // Local time as the catalog keeps a file's, "yyyy-MM-dd HH:mm:ss", so that the texts sort as
    // the times do; empty when not known. Made a time only when shown: a local time costs a look
    // at the system's time zone.
    QString stamp;
    QString disk;
    bool found = false;

    QDateTime date() const;
};

// The details of the hits with these numbers, in their order: a few statements for however
// many hits (the engine's parameters are taken a few hundred at a time). Throws CatalogError.
QList<HitDetails> readHitDetails(const Catalog &catalog, const SearchHits &hits, std::span<const quint32> numbers);
