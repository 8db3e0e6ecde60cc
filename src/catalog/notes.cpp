/*
 * Saves an edited note by comparing before writing: one transaction reads the stored text and
 * updates the row only if it equals the text the edit began from. Both statements are built from
 * the names columnOf() returns.
 */
#include "catalog/notes.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

struct NoteColumn
{
    const char *table;
    const char *column;
    const char *identity;
};

NoteColumn columnOf(NoteField field)
{
    switch (field) {
    case NoteField::File:
        return {"Files", "FileDesc", "FileID"};
    case NoteField::Entry:
        return {"ZipInfo", "ItemComments", "ItemID"};
    case NoteField::Disk:
        break;
    }
    return {"DISKS", "Description", "ID"};
}

} // namespace

NoteSave saveNote(Catalog &catalog, NoteField field, qint64 id, const QString &before, const QString &after)
{
    const NoteColumn note = columnOf(field);
    CatalogTransaction transaction(catalog);
    // Table and column names cannot be bound as parameters, so they are pasted in from the fixed
    // literals of columnOf(); the ID is bound.
    QSqlQuery read =
        CatalogStatements::prepare(catalog, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                                .arg(QLatin1String(note.column), QLatin1String(note.table),
                                                     QLatin1String(note.identity), catalog.engine().lockRow()));
    read.addBindValue(id);
    CatalogStatements::execute(read);
    if (!read.next()) {
        throw CatalogError(QStringLiteral("The note cannot be saved: someone else deleted its row meanwhile."));
    }
    // Copied out before finish() discards the result. A NULL note becomes a null QString, which
    // compares equal to an empty one.
    const QString current = read.value(0).toString();
    read.finish();
    if (current != before) {
        // Leaves without commit(), as nothing was written.
        return {false, current};
    }
    CatalogStatements::run(
        catalog,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
            .arg(QLatin1String(note.table), QLatin1String(note.column), QLatin1String(note.identity)),
        {CatalogStatements::text(after), id});
    transaction.commit();
    return {true, after};
}
