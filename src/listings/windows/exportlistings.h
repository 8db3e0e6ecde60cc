#pragma once

#include "listings/export.h"

#include <QDialog>

class QButtonGroup;
class QWidget;
class Session;

// The export dialog ("Export"): what to export (the catalog, the current disk's files, or the
// current archive's entries, which can be chosen only when they are logged) and as what (CSV or an
// HTML page).
class ExportChoice final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportChoice)

public:
    explicit ExportChoice(bool zipChoosable, QWidget *parent = nullptr);

    ExportScope scope() const;
    ExportFormat format() const;

private:
    QButtonGroup *m_optScope;
    QButtonGroup *m_optFormat;
};

// The export command: asks what to export and as what, then for the file (starting in the user's
// home folder), and writes the export there; the file is replaced only once every row is in.
// Does nothing while the catalog holds no disk.
void ExportListings(Session &session, QWidget *parent);
