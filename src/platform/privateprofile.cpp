#include "privateprofile.h"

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

constexpr qint64 largestSettingsFile = 1 << 20;

// Loads the file into ini; returns why it cannot be, or nothing. An absent file loads as empty.
QString load(const QString &fileName, CSimpleIniA &ini)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return {};
    }
    if (!info.isFile()) {
        return info.isDir() ? QStringLiteral("The settings file %1 is a folder, not a file.").arg(fileName)
                            : QStringLiteral("The settings file %1 is not a regular file.").arg(fileName);
    }
    if (info.size() > largestSettingsFile) {
        return QStringLiteral("The settings file %1 is too large to be a settings file (%2 bytes).")
            .arg(fileName)
            .arg(info.size());
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("The settings file %1 cannot be read: %2").arg(fileName, file.errorString());
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("The settings file %1 cannot be read: %2").arg(fileName, file.errorString());
    }
    if (contents.contains('\0')) {
        return QStringLiteral("The settings file %1 is not a text file.").arg(fileName);
    }
    if (ini.LoadData(contents.constData(), size_t(contents.size())) < 0) {
        return QStringLiteral("The settings file %1 cannot be read.").arg(fileName);
    }
    return {};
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
    CSimpleIniA ini;
    configure(ini);
    if (!load(fileName, ini).isEmpty()) {
        return {};
    }
    const char *value = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return value ? QString::fromUtf8(value) : QString();
}

bool write(const QString &fileName, const QString &section, const QString &key, const QString &value, QString *error)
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
    ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    if (ini.SaveFile(nativePath(fileName).constData(), false) < 0) {
        if (error) {
            *error = QStringLiteral("Cannot write %1").arg(fileName);
        }
        return false;
    }
    return true;
}

} // namespace PrivateProfile
