/*
 * Turns dropped folders and image files into disks of the catalog. The names are worked out first,
 * and the user may change the name when there is a single path; then one progress window and one
 * batch span a loop that opens each path as a medium and logs it. Two ids travel along, the last
 * disk added and the last one committed, and the committed one decides what the views show at the
 * end.
 */
#include "catalog/catalogerror.h"
#include "catalog/records.h"
#include "logging/addbatch.h"
#include "logging/adddiskflow.h"
#include "logging/windows/adddisk.h"
#include "logging/windows/progresswindow.h"
#include "logging/windows/sessionlogging.h"
#include "platform/eventsounds.h"
#include "platform/medium.h"
#include "platform/messagebox.h"
#include "platform/qt/controls.h"
#include "platform/visiblelength.h"
#include "shell/session.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

#include <optional>

namespace {

// The name a dropped folder or image is offered: the folder's name, the image's without its
// extension, as long as a disk's name may be.
QString offeredName(const QString &path)
{
    // A folder keeps any dots in its name, while an image loses just its last suffix:
    // "work.v2.adf" is offered as "work.v2".
    const QFileInfo file(path);
    return visibleLeft(file.isDir() ? file.fileName() : file.completeBaseName(), longestDiskName);
}

} // namespace

void AddDroppedMedia(Session &session, const QStringList &paths, QWidget *parent)
{
    if (paths.isEmpty() || !session.catalog()) {
        return;
    }
    QStringList names;
    for (const QString &path : paths) {
        names.append(offeredName(path));
    }
    if (paths.size() == 1) {
        QInputDialog ask(parent);
        ask.setObjectName(QStringLiteral("DroppedName"));
        ask.setWindowTitle(QStringLiteral("Add New Disk"));
        ask.setLabelText(QStringLiteral("Disk name:"));
        ask.setTextValue(names.constFirst());
        if (auto *box = ask.findChild<QLineEdit *>()) {
            limitVisibleLength(box, longestDiskName);
        }
        if (ask.exec() != QDialog::Accepted || ask.textValue().isEmpty()) {
            return;
        }
        names[0] = ask.textValue();
    }
    // Edits still pending in the views are saved ahead of the batch, so that an undone batch does
    // not take them along.
    session.DiskData.updateRecord();
    session.FileData.updateRecord();
    std::optional<qint64> last;
    std::optional<qint64> committed; // the last disk added whose batch was committed
    {
        ProgressWindow progress(session,
                                paths.size() == 1 ? QStringLiteral("Adding the disk")
                                                  : QStringLiteral("Adding %1 disks").arg(paths.size()),
                                parent);
        // The media in batches of one transaction, each add a savepoint of it.
        AddBatch batch(*session.catalog());
        for (qsizetype index = 0; index < paths.size() && !progress.cancelled(); ++index) {
            std::unique_ptr<Drives> drives;
            try {
                // A medium that cannot be opened fails before beginAdd, so there is no savepoint
                // to end and the loop can go on with the next path.
                drives = drivesFor(session, {MediumSource::Path, paths.at(index)});
            } catch (const MediumError &error) {
                showFailure(progress.messages(), error.text());
                continue;
            }
            LoggingContext context = loggingContext(session, progress, *drives);
            batch.beginAdd();
            std::optional<AddedDisk> added = addDiskToCatalog(context, names.at(index), false,
                                                              session.settings.AllLevels, session.addDisk.descriptions);
            if (added) {
                last = added->ID;
            }
            try {
                // True means the batch so far was committed, so the latest disk added now counts
                // as committed too.
                if (batch.endAdd()) {
                    committed = last;
                }
            } catch (const CatalogError &failure) {
                showFailure(progress.messages(), failure.text());
                last = committed; // the batch's adds are undone
                break;
            }
        }
        try {
            // Also reached after a cancel or a failed endAdd. A cancel keeps the disks already
            // added; after the failure last equals committed, so the assignment changes nothing.
            batch.commit();
            committed = last;
        } catch (const CatalogError &failure) {
            showFailure(progress.messages(), failure.text());
        }
    }
    last = committed;
    if (last) {
        showDisk(session, *last, FileOrder::Natural);
        session.PlayEventSound(SoundEvent::EndAdd);
    }
}
