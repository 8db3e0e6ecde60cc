#pragma once

#include "platform/medium.h"

#include <QIODevice>
#include <QString>

#include <memory>

// What the image readers share.

// The image file at path, open for reading. Throws MediumError with the system's reason. A block
// device (a diskette drive) is read as an image of its size, at random places.
std::unique_ptr<QIODevice> openImageFile(const QString &path);

// The error of a folder of the image named imageName that cannot be read; an empty path is the
// root folder.
MediumError damagedImageFolder(const QString &path, const QString &imageName);
