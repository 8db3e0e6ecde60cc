#include "cli/clicommands.h"
#include "cli/cliinterrupt.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "logging/addbatch.h"
#include "logging/adddiskflow.h"
#include "logging/filehashing.h"
#include "media/driveprobe.h"
#include "media/images/diskimage.h"
#include "platform/visiblelength.h"

#include <QFileInfo>

namespace {

// The name of an image's disk: its volume label, or its file's name without the extension when
// it has none or that is asked for.
QString imageDiskName(Medium &medium, const QString &image, bool fromFile)
{
    QString name;
    if (!fromFile) {
        for (const MediumEntry &entry : medium.list(QString())) {
            if (entry.volumeLabel) {
                name = entry.name.trimmed();
            }
        }
    }
    if (name.isEmpty()) {
        name = QFileInfo(image).completeBaseName();
    }
    return visibleLeft(name, longestDiskName);
}

} // namespace

int addImagesCommand(CliRun &run)
{
    const QStringList images = run.arguments();
    if (images.isEmpty()) {
        throw UsageError{QStringLiteral("Missing the images to add.")};
    }
    const QString nameFrom = run.value(CliOption::NameFrom);
    if (nameFrom != QLatin1String("label") && nameFrom != QLatin1String("file")) {
        throw UsageError{QStringLiteral("--name-from takes label or file.")};
    }
    LoggingContext logging = run.context();
    CliMessages &messages = run.messages();
    int failed = 0;
    // The images in batches of one transaction; an image's line is printed once it is committed.
    AddBatch batch(logging.catalog);
    QStringList recorded;
    const auto committed = [&recorded] {
        for (const QString &line : std::as_const(recorded)) {
            writeLine(line);
        }
        recorded.clear();
    };
    // Ctrl+C undoes the image being added and stops there; the images added before it stay.
    for (qsizetype index = 0; index < images.size() && !interrupted(); ++index) {
        const QString &image = images.at(index);
        run.begin(QStringLiteral("[%1/%2] %3").arg(index + 1).arg(images.size()).arg(image));
        messages.setPrefix(image + QStringLiteral(": "));
        QString name;
        const DriveEntryCheck check = checkDriveEntry(image, openDiskImage);
        try {
            std::optional<OpenedMedium> opened =
                check.usable && check.text != QLatin1String("Folder") ? openDiskImage(check.entry) : std::nullopt;
            if (!opened) {
                throw MediumError(check.usable ? QStringLiteral("%1 is not a diskette image").arg(image) : check.text);
            }
            name = imageDiskName(*opened->medium, image, nameFrom == QLatin1String("file"));
        } catch (const MediumError &error) {
            run.progress().clear();
            showFailure(messages, error.text());
            ++failed;
            continue;
        }
        run.drives().setEntry(1, check.entry);
        run.drives().setEntry(2, QString());
        batch.beginAdd();
        const std::optional<AddedDisk> added = addDiskToCatalog(logging, name, run.isSet(CliOption::Zip),
                                                                run.isSet(CliOption::AllLevels), run.descriptions());
        run.progress().clear();
        if (!added) {
            ++failed;
        } else {
            if (run.isSet(CliOption::Hash) && !recordImageSums(logging.catalog, added->ID, check.entry)) {
                showFailure(messages, QStringLiteral("The image's own checksums could not be read."));
            }
            recorded.append(QStringLiteral("%1\t%2\t%3").arg(image).arg(added->ID).arg(name));
        }
        if (batch.endAdd()) {
            committed();
        }
    }
    batch.commit();
    committed();
    messages.setPrefix(QString());
    return failed == 0 ? CliDone : CliFailed;
}
