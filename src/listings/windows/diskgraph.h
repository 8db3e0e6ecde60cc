#pragma once

#include <QDialog>

class Session;
struct CatalogStatistics;

// The statistics window ("Statistics"): counts of the catalog, the diskette space it records, and
// where the catalog file is and how large it is. Filled once, when it is made.
class DiskGraph final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiskGraph)

public:
    DiskGraph(const CatalogStatistics &figures, qreal dpi, QWidget *parent = nullptr);
};

// The statistics command: opens DiskGraph, modal and centred. Does nothing while the catalog holds
// no disk.
void ShowStatistics(Session &session, QWidget *parent);
