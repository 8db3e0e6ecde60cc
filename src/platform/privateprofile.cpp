#include "platform/privateprofile.h"

#include <QFile>
#include <QFileInfo>

#include <SimpleIni.h>

namespace {

void configure(CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
}

QByteArray nativePath(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

} // namespace

namespace PrivateProfile {

QString read(const QString &fileName, const QString &section, const QString &key)
{
    // SimpleIni would take a folder for a file of absurd length; only a regular file is read.
    if (!QFileInfo(fileName).isFile()) {
        return {};
    }
    CSimpleIniA ini;
    configure(ini);
    if (ini.LoadFile(nativePath(fileName).constData()) < 0) {
        return {};
    }
    const char *value = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return value ? QString::fromUtf8(value) : QString();
}

bool write(const QString &fileName, const QString &section, const QString &key, const QString &value, QString *error)
{
    CSimpleIniA ini;
    configure(ini);
    const QByteArray path = nativePath(fileName);
    // A missing file is created; any other load failure would lose the file's contents on save.
    const QFileInfo info(fileName);
    if (info.exists() && (!info.isFile() || ini.LoadFile(path.constData()) < 0)) {
        if (error) {
            *error = QStringLiteral("Cannot read %1").arg(fileName);
        }
        return false;
    }
    ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    if (ini.SaveFile(path.constData(), false) < 0) {
        if (error) {
            *error = QStringLiteral("Cannot write %1").arg(fileName);
        }
        return false;
    }
    return true;
}

} // namespace PrivateProfile
