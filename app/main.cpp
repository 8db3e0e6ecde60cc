#include "shell/windows/main.h"
#include "catalog/catalogengine.h"
#include "catalog/serverengine.h"
#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "platform/clock.h"
#include "platform/homefolder.h"
#include "platform/nativename.h"
#include "platform/qt/qtlauncher.h"
#include "platform/qt/qtmessagebox.h"
#include "platform/qt/qtprinttarget.h"
#include "platform/qt/qtscreeninfo.h"
#include "platform/qt/qtsoundplayer.h"
#include "platform/services.h"
#include "platform/timezone.h"
#include "shell/session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QLineEdit>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {

constexpr int usageStatus = 2;

// The password of a server's catalog that ~/.pgpass and PGPASSWORD do not hold, typed into a
// box that does not show it; kept by the connection alone.
std::optional<QString> askPassword(const QString &url)
{
    bool given = false;
    const QString password =
        QInputDialog::getText(nullptr, QStringLiteral("Voldex"), QStringLiteral("Password for %1:").arg(url),
                              QLineEdit::Password, QString(), &given);
    return given ? std::optional<QString>(password) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    settleLocalTimeZone();
    QCoreApplication::setApplicationName(QStringLiteral("Voldex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOLDEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Voldex catalogues diskettes and other removable media."));
    // Not addHelpOption(): its --help-all would list Qt's options as a QCoreApplication knows them,
    // without the window system's.
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit.")};
    const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit.")};
    const QCommandLineOption catalog{
        QStringLiteral("catalog"),
        QStringLiteral("Open this catalog file, or a server's (postgresql://user@host:port/dbname), instead of the "
                       "one voldex.ini names; voldex.ini is not changed."),
        QStringLiteral("PATH|URL")};
    parser.addOptions({help, version, catalog});

    // --help and --version answer before the window system is reached, so they need no display.
    // Qt's own options (-platform, -style...) are not known yet and may make this parse fail.
    parser.parse(argumentsFromNative(argc, argv));
    if (parser.isSet(help) || parser.isSet(version)) {
        const QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        if (parser.isSet(version)) {
            out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        } else {
            out << parser.helpText();
        }
        return 0;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("voldex"));
    // QApplication took its own options out of argv: what is left is the program's.
    if (!parser.parse(argumentsFromNative(argc, argv)) || !parser.positionalArguments().isEmpty()) {
        const QString problem =
            parser.errorText().isEmpty()
                ? QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst())
                : parser.errorText();
        QTextStream(stderr) << problem << "\nRun voldex --help for the options.\n";
        return usageStatus;
    }

    QtMessageBox messages;
    QtSoundPlayer sound;
    QtScreenInfo screen;
    SystemClock clock;
    const QString home = homeFolder();
    QtPrintTarget printer;
    QtLauncher launcher;
    SystemDrives drives(home + QStringLiteral("/voldex.ini"), openDiskImage);
    Services services{messages, sound, screen, clock, printer, launcher, drives};

    Session session(home, services);
    if (parser.isSet(catalog)) {
        const QString named = parser.value(catalog);
        session.settings.CatalogOverride = isServerCatalog(named) ? named : absoluteName(named);
    }
    setServerPasswordPrompt(askPassword);
    const std::unique_ptr<Main> window = StartProgram(session);
    if (!window) {
        return 1;
    }
    return QApplication::exec();
}
