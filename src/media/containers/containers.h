#pragma once

#include "media/containers/archivedimage.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class LogicalDisk;

// The disk image containers, each known by its content, never by its name: ImageDisk, Teledisk,
// CPC DSK and Extended DSK, CopyQM, D88, DMK, Atari MSA, DiskCopy 4.2, and any of them or a raw image packed with gzip
// (.img.gz, .ima.gz) or alone in a ZIP, 7z or RAR archive (.IMZ, a preservation set's .zip). Each format bids on the
// file's first bytes; the surest wins.

// The disk the image file holds when a container takes it; nothing when none does (a raw image,
// or no disk image at all), which the file system readers then read as it is. Throws MediumError
// when a container takes the file but it is damaged, too large or of a kind not read, or when two
// formats are equally sure of it, each naming the image.
std::shared_ptr<LogicalDisk> openContainer(const QString &file);

// The same for bytes already in memory; `name` names them in messages.
std::shared_ptr<LogicalDisk> decodeContainer(const QByteArray &bytes, const QString &name);

// The files of an image file that is an archive of several, each one disk's image: a
// preservation set's zip. Nothing for any other file, an archive of one image included, which
// openContainer() reads as that image. Throws MediumError when the archive is damaged or its
// files are larger than diskettes' images.
std::optional<QList<ArchivedFile>> imagesInArchive(const QString &file);

// The most a container file may hold: larger ones are no diskette's dump.
constexpr qint64 maxContainerBytes = 64 << 20;
