#pragma once

#include <QString>

class Catalog;

// The notes the user types: a disk's Description, a file's FileDesc, an archive entry's
// ItemComments.
enum class NoteField { Disk, File, Entry };

// What saving a note came to: saved, or not, because the row's note is no longer the text the
// edit began from (someone else changed it meanwhile); current is the note the row holds now.
struct NoteSave
{
    bool saved = false;
    QString current;
};

// Saves after as the note of the row with this identity, provided the row still holds before,
// compared in the saving's own transaction so that a change made elsewhere meanwhile is never
// silently overwritten. Throws CatalogError, also when the row is gone.
NoteSave saveNote(Catalog &catalog, NoteField field, qint64 id, const QString &before, const QString &after);
