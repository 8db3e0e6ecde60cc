/*
 * Each call loads the whole INI file into a fresh SimpleIni object, then reads or changes one
 * entry there. Both directions pass through load, which turns away unsuitable files before the
 * parser sees them. readBytes answers such a refusal with an empty value, while writeBytes reports
 * it and leaves the file alone. The public functions differ only in how text and bytes are turned
 * into each other: plain UTF-8 for values, the escapes of nameFromNative for paths.
 */
#include "platform/privateprofile.h"

#include "platform/nativename.h"

#include <QFile>

#include <SimpleIni.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Must run before load, because the options steer the parsing as well as the saving.
void configure(CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    // A key repeated in a section keeps its last value: a=1 followed by a=2 reads as 2.
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
}

// 1,048,576 bytes; a file of exactly this size still loads.
constexpr qint64 largestSettingsFile = 1 << 20;

// Loads the file into ini; returns why it cannot be, or nothing. An absent file loads as empty.
// The path is in the text form of nameFromNative.
QString load(const QString &fileName, CSimpleIniA &ini)
{
    struct stat info
    {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(nativeFromName(fileName).constData(), &info) != 0) {
        // No problem is reported and ini stays empty, which lets a write create the file.
        if (errno == ENOENT) {
            return {};
        }
        return QStringLiteral("The settings file %1 cannot be read: %2")
            .arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Checked before opening, since opening a FIFO for reading can wait for a writer.
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? QStringLiteral("The settings file %1 is a folder, not a file.").arg(fileName)
                                     : QStringLiteral("The settings file %1 is not a regular file.").arg(fileName);
    }
    if (info.st_size > largestSettingsFile) {
        return QStringLiteral("The settings file %1 is too large to be a settings file (%2 bytes).")
            .arg(fileName)
            .arg(qint64(info.st_size));
    }
    const std::unique_ptr<QFile> file = openNativeFile(fileName);
    if (!file) {
        return QStringLiteral("The settings file %1 cannot be read: %2")
            .arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QByteArray contents = file->readAll();
    // readAll gives back what it got even when it fails part way, so only the error state tells a
    // short read.
    if (file->error() != QFileDevice::NoError) {
        return QStringLiteral("The settings file %1 cannot be read: %2").arg(fileName, file->errorString());
    }
    if (contents.contains('\0')) {
        return QStringLiteral("The settings file %1 is not a text file.").arg(fileName);
    }
    // SimpleIni's failures are negative codes.
    if (ini.LoadData(contents.constData(), size_t(contents.size())) < 0) {
        return QStringLiteral("The settings file %1 cannot be read.").arg(fileName);
    }
    return {};
}

// The value's bytes as the file holds them.
QByteArray readBytes(const QString &fileName, const QString &section, const QString &key)
{
    CSimpleIniA ini;
    configure(ini);
    if (!load(fileName, ini).isEmpty()) {
        return {};
    }
    // The returned byte array is a copy, so it outlives ini, which owns the text GetValue points
    // to.
    return ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), "");
}

bool writeBytes(const QString &fileName, const QString &section, const QString &key, const QByteArray &value,
                QString *error)
{
    CSimpleIniA ini;
    configure(ini);
    // Writing a file that did not load would lose its contents.
    if (const QString problem = load(fileName, ini); !problem.isEmpty()) {
        if (error) {
            *error = problem;
        }
        return false;
    }
    ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.constData());
    // The whole file is written again; false leaves out the UTF-8 signature at its start.
    if (ini.SaveFile(nativeFromName(fileName).constData(), false) < 0) {
        if (error) {
            *error = QStringLiteral("Cannot write %1").arg(fileName);
        }
        return false;
    }
    return true;
}

} // namespace

namespace PrivateProfile {

QString readProblem(const QString &fileName)
{
    CSimpleIniA ini;
    configure(ini);
    return load(fileName, ini);
}

QString read(const QString &fileName, const QString &section, const QString &key)
{
    return QString::fromUtf8(readBytes(fileName, section, key));
}

QString readPath(const QString &fileName, const QString &section, const QString &key)
{
    // Decoding as UTF-8 would replace a stray byte ff and lose the file's name; here it becomes
    // the text "\xff".
    return nameFromNative(readBytes(fileName, section, key));
}

bool write(const QString &fileName, const QString &section, const QString &key, const QString &value, QString *error)
{
    return writeBytes(fileName, section, key, value.toUtf8(), error);
}

bool writePath(const QString &fileName, const QString &section, const QString &key, const QString &path, QString *error)
{
    return writeBytes(fileName, section, key, nativeFromName(path), error);
}

} // namespace PrivateProfile
