#pragma once

#include "catalog/catalog.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/standins.h"

#include <QTemporaryDir>

#include <functional>

// A session with stand-in services on a new, empty catalog in a home folder of its own. Add
// rows through catalog(), then openViews() as start-up does. Only for tests that link the
// shell library.
struct SessionFixture
{
    using Prepare = std::function<void(SessionFixture &)>;
    // The services the session is handed, made while the fixture is built, once its home folder
    // and stand-ins exist: the stand-ins with one of them replacing()d by the test's own.
    using ServicesFrom = std::function<Services(SessionFixture &)>;

    // prepare, when given, readies the home folder (a settings file) and the stand-ins before the
    // session reads its settings and opens the catalog they name.
    explicit SessionFixture(const Prepare &prepare = {})
        : SessionFixture(ServicesFrom(), prepare)
    {}

    SessionFixture(const ServicesFrom &servicesFrom, const Prepare &prepare)
        : services(servicesFrom ? servicesFrom(*this) : standIns.services)
    {
        if (prepare) {
            prepare(*this);
        }
        session.readSettings();
        session.openCatalog();
    }

    // Writes a line of the settings file the session reads.
    bool writeSetting(const QString &section, const QString &key, const QString &value)
    {
        return PrivateProfile::write(session.settingsPath(), section, key, value);
    }

    Catalog &catalog() { return *session.catalog(); }

    qint64 addDisk(const QString &name, const QString &format = {}, const QString &capacity = {}, qint64 space = 0)
    {
        return catalog().addDisk({0, name, format, capacity, space, {}});
    }

    qint64 addFile(qint64 disk, const QString &name, qint64 size = 0, const QDateTime &stamp = {}, bool zipInfo = false,
                   const QString &path = QStringLiteral("A:\\"))
    {
        return catalog().addFile({0, disk, name, path, size, stamp, true, zipInfo, {}});
    }

    QTemporaryDir home;
    StandIns standIns;
    Services services;
    Session session{home.path(), services};
};
