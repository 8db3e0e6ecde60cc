#include "platform/homefolder.h"

#include "platform/nativename.h"

#include <QDir>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The variable's bytes as a path in the program's text form; empty when unset or empty.
QString pathFromEnvironment(const char *name)
{
    return nameFromNative(qgetenv(name));
}

bool isFolder(const QByteArray &path)
{
    struct stat info
    {};
    return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

QString userHome()
{
    const QString home = pathFromEnvironment("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString homeFolder()
{
    const QString fromEnvironment = pathFromEnvironment("VOLDEX_HOME");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    // A relative XDG_DATA_HOME is invalid and ignored, as an empty one is.
    QString dataHome = pathFromEnvironment("XDG_DATA_HOME");
    if (dataHome.startsWith(QLatin1Char('/'))) {
        while (dataHome.endsWith(QLatin1Char('/'))) {
            dataHome.chop(1);
        }
        return dataHome + QStringLiteral("/voldex");
    }
    return userHome() + QStringLiteral("/.local/share/voldex");
}

bool ensureHomeFolder(const QString &folder, QString *error)
{
    const QByteArray path = nativeFromName(folder);
    // Each folder on the way, from the outermost, is made unless it is there.
    for (qsizetype end = path.indexOf('/', 1); !path.isEmpty(); end = path.indexOf('/', end + 1)) {
        const QByteArray step = end < 0 ? path : path.first(end);
        if (mkdir(step.constData(), 0777) != 0 && !(errno == EEXIST && isFolder(step))) {
            break;
        }
        if (end < 0) {
            return true;
        }
    }
    *error = QStringLiteral("Cannot create the folder %1").arg(folder);
    return false;
}
