#pragma once

#include <QString>
#include <QtGlobal>

class Catalog;
class MessageBox;

// The delete command's question, asked with OK and Cancel before anything goes.
QString deleteDiskQuestion(const QString &diskName);

// The delete command's routine, once the user said OK: removes the disk and everything recorded
// for it. A failure of the engine is shown, the catalog stays as it was and false is returned.
bool removeDiskFromCatalog(Catalog &catalog, MessageBox &messages, qint64 diskId);
