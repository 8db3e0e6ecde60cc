#include "platform/privateprofile.h"

#include "platform/nativename.h"

#include <SimpleIni.h>

#include <sys/stat.h>

namespace {

void configure(CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
}

// What lies at the path: nothing, a regular file or something else.
enum class Found { Nothing, File, Other };

Found lookAt(const QByteArray &path)
{
    struct stat info
    {};
    if (stat(path.constData(), &info) != 0) {
        return Found::Nothing;
    }
    return S_ISREG(info.st_mode) ? Found::File : Found::Other;
}

// The value's bytes as the file holds them.
QByteArray readBytes(const QString &fileName, const QString &section, const QString &key)
{
    const QByteArray path = nativeFromName(fileName);
    // SimpleIni would take a folder for a file of absurd length; only a regular file is read.
    if (lookAt(path) != Found::File) {
        return {};
    }
    CSimpleIniA ini;
    configure(ini);
    if (ini.LoadFile(path.constData()) < 0) {
        return {};
    }
    return ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), "");
}

bool writeBytes(const QString &fileName, const QString &section, const QString &key, const QByteArray &value,
                QString *error)
{
    CSimpleIniA ini;
    configure(ini);
    const QByteArray path = nativeFromName(fileName);
    // A missing file is created; any other load failure would lose the file's contents on save.
    const Found found = lookAt(path);
    if (found != Found::Nothing && (found != Found::File || ini.LoadFile(path.constData()) < 0)) {
        if (error) {
            *error = QStringLiteral("Cannot read %1").arg(fileName);
        }
        return false;
    }
    ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.constData());
    if (ini.SaveFile(path.constData(), false) < 0) {
        if (error) {
            *error = QStringLiteral("Cannot write %1").arg(fileName);
        }
        return false;
    }
    return true;
}

} // namespace

namespace PrivateProfile {

QString read(const QString &fileName, const QString &section, const QString &key)
{
    return QString::fromUtf8(readBytes(fileName, section, key));
}

QString readPath(const QString &fileName, const QString &section, const QString &key)
{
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
