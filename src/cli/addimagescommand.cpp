#include "cli/clicommands.h"
#include "cli/cliinterrupt.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "cli/imagestoadd.h"
#include "logging/addbatch.h"
#include "logging/adddiskflow.h"
#include "logging/filehashing.h"
#include "media/driveprobe.h"
#include "media/images/diskimage.h"
#include "platform/visiblelength.h"

#include <QFileInfo>
#include <QTemporaryDir>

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
    const QStringList arguments = run.arguments();
    if (arguments.isEmpty()) {
        throw UsageError{QStringLiteral("Missing the images to add.")};
    }
    const QString nameFrom = run.value(CliOption::NameFrom);
    if (nameFrom != QLatin1String("label") && nameFrom != QLatin1String("file")) {
        throw UsageError{QStringLiteral("--name-from takes label or file.")};
    }
    CliMessages &messages = run.messages();
    int failed = 0;
    // An archive of several images, as preservation sets ship, is one disk an image: each is
    // unpacked into a folder of its own and named "SET.ZIP: GAME1.IMD".
    QTemporaryDir unpacked;
    QList<ImageToAdd> images;
    for (const QString &argument : arguments) {
        try {
            images.append(imagesToAdd(argument, unpacked));
        } catch (const MediumError &error) {
            messages.setPrefix(argument + QStringLiteral(": "));
            showFailure(messages, error.text());
            ++failed;
        }
    }
    LoggingContext logging = run.context();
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
        const ImageToAdd &image = images.at(index);
        run.begin(QStringLiteral("[%1/%2] %3").arg(index + 1).arg(images.size()).arg(image.shown));
        messages.setPrefix(image.shown + QStringLiteral(": "));
        QString name;
        const DriveEntryCheck check = checkDriveEntry(image.file, openDiskImage);
        try {
            std::optional<OpenedMedium> opened =
                check.usable && check.text != QLatin1String("Folder") ? openDiskImage(check.entry) : std::nullopt;
            if (!opened && image.member) {
                run.progress().clear();
                writeError(QStringLiteral("%1 is no disk image; skipped.").arg(image.shown));
                continue; // a set's notes or pictures beside its images
            }
            if (!opened) {
                throw MediumError(check.usable ? QStringLiteral("%1 is not a diskette image").arg(image.shown)
                                               : check.text);
            }
            name = image.member ? visibleLeft(image.shown, longestDiskName)
                                : imageDiskName(*opened->medium, image.file, nameFrom == QLatin1String("file"));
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
            recorded.append(QStringLiteral("%1\t%2\t%3").arg(image.shown).arg(added->ID).arg(name));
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
