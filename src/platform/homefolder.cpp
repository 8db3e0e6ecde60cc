#include "platform/homefolder.h"

#include <QDir>

QString homeFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("VOLDEX_HOME");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QDir::homePath() + QStringLiteral("/.local/share/voldex");
}

bool ensureHomeFolder(const QString &folder, QString *error)
{
    if (QDir().mkpath(folder)) {
        return true;
    }
    *error = QStringLiteral("Cannot create the folder %1").arg(folder);
    return false;
}
