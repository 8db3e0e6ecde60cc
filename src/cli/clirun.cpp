/*
 * Holds what one command works with: the parsed options, the home folder, the message boxes, the
 * drives and a catalog that is opened at first use. disk() and context() go through catalog() and
 * so open it themselves, while the option and argument readers leave it alone. A wrong command
 * line is thrown as UsageError and a refusal as Failure, for the caller to show. chooseDrives()
 * alters the drive entries, so it has to run before the drives are read.
 */
#include "cli/clirun.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "cli/clicommands.h"
#include "cli/cliinterrupt.h"
#include "cli/diskchoice.h"
#include "logging/loggingprogress.h"
#include "media/driveprobe.h"
#include "media/images/diskimage.h"
#include "platform/homefolder.h"
#include "platform/nativename.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

QString typedText(const QString &argument)
{
    // Goes back to the bytes typed and reads those as UTF-8, so the result can be compared with
    // names in the catalog.
    return QString::fromUtf8(nativeFromName(argument));
}

void writeError(const QString &text)
{
    QTextStream err(stderr);
    err << text << '\n';
}

void writeLine(const QString &text)
{
    QTextStream out(stdout);
    out << text << '\n';
}

QString catalogArgument(const QString &value)
{
    // A URL must skip the path handling, which would put it under the current folder. For a file,
    // "old/../a.mdb" typed in /home/u becomes /home/u/a.mdb.
    return isServerCatalog(value) ? value : QDir::cleanPath(absoluteName(value));
}

// The parser and the options are kept by reference and must outlive the run. m_home is declared
// before m_drives, whose initializer reads it.
CliRun::CliRun(const QCommandLineParser &parser, const CliOptions &options)
    : m_parser(parser)
    , m_options(options)
    , m_home(homeFolder())
    , m_messages(parser.isSet(options[CliOption::Yes]))
    , m_drives(m_home + QStringLiteral("/voldex.ini"), openDiskImage)
{}

// Defined here because the header only declares Catalog, and unique_ptr needs the whole type to
// delete it.
CliRun::~CliRun() = default;

bool CliRun::isSet(CliOption option) const
{
    return m_parser.isSet(m_options[option]);
}

QString CliRun::value(CliOption option) const
{
    return m_parser.value(m_options[option]);
}

QStringList CliRun::arguments() const
{
    return m_parser.positionalArguments().mid(1);
}

QString CliRun::argument(qsizetype index, const char *what) const
{
    const QStringList given = arguments();
    if (index >= given.size()) {
        throw UsageError{QStringLiteral("Missing %1.").arg(QLatin1String(what))};
    }
    return typedText(given.at(index));
}

void CliRun::expectArguments(qsizetype count) const
{
    // Only surplus is refused here; a missing argument is found by argument(). With count 1 and "a
    // b" given, at(1) is "b", the first one too many.
    if (arguments().size() > count) {
        throw UsageError{QStringLiteral("Unexpected argument \"%1\".").arg(arguments().at(count))};
    }
}

ListingFormat CliRun::listingFormat() const
{
    const std::optional<ListingFormat> format = listingFormatNamed(value(CliOption::Format));
    if (!format) {
        throw UsageError{QStringLiteral("--format takes tsv, csv or json.")};
    }
    return *format;
}

// The catalog the program opens with the home folder's voldex.ini; --catalog names another.
CatalogLocation CliRun::location() const
{
    if (isSet(CliOption::Catalog)) {
        const QString path = catalogArgument(value(CliOption::Catalog));
        // A URL has no folder to split off, so it fills both fields.
        if (isServerCatalog(path)) {
            return {path, path};
        }
        return {QFileInfo(path).path(), path};
    }
    return catalogLocation(m_home + QStringLiteral("/voldex.ini"), m_home);
}

QString CliRun::temporaryPath() const
{
    QString error;
    if (!ensureHomeFolder(m_home, &error)) {
        throw Failure{error};
    }
    return m_home + QStringLiteral("/newbase.mdb");
}

Catalog &CliRun::catalog()
{
    // Opened once and then reused; after closeCatalog() the next call opens it again.
    if (m_catalog) {
        return *m_catalog;
    }
    const CatalogLocation where = location();
    // Only the default catalog gets its folder made here, not one named with --catalog.
    if (!isSet(CliOption::Catalog) && !isServerCatalog(where.path)) {
        QString error;
        if (!ensureHomeFolder(QFileInfo(where.path).absolutePath(), &error)) {
            throw Failure{error};
        }
    }
    m_messages.setCatalogPath(where.path);
    // A path typed on the command line that holds no catalog yet may be a slip: say it was made.
    const bool making = isSet(CliOption::Catalog) && !isServerCatalog(where.path) && !nativePathExists(where.path);
    // The check for an existing file has to come before this call, which creates the file.
    m_catalog = openOrCreateCatalog(where.path);
    if (making) {
        writeError(QStringLiteral("There was no catalog at %1: a new one was made there.").arg(where.path));
    }
    if (!m_catalog->notice().isEmpty()) {
        writeError(m_catalog->notice());
    }
    return *m_catalog;
}

void CliRun::closeCatalog()
{
    // This destroys the catalog, so references got from catalog() earlier must not be used any
    // more.
    m_catalog.reset();
}

LoggingContext CliRun::context()
{
    // The callback captures this run, so the context must not outlive it. It reads m_task at each
    // step, so a later begin() changes the text shown. Returning false after Ctrl+C tells the
    // routine to stop.
    return {catalog(), m_drives, m_messages, [](SoundEvent) {}, LoggingProgress([this](const ProgressCounts &counts) {
                m_progress.show(m_task + QLatin1Char(' ') + progressText(counts));
                return !interrupted();
            })};
}

void CliRun::begin(const QString &task)
{
    m_task = task;
    m_progress.show(task);
}

DiskRecord CliRun::disk(const QString &idOrName)
{
    const DiskChoice choice = chooseDisk(catalog(), idOrName);
    if (!choice.disk) {
        // A word that fits both an ID and a name is a matter of the command line, status 2; a disk
        // not found is status 1.
        throw Failure{choice.error, choice.clash ? int(CliUsage) : int(CliFailed)};
    }
    return *choice.disk;
}

bool CliRun::chooseDrives()
{
    const bool drive = isSet(CliOption::Drive);
    const bool medium = isSet(CliOption::Medium);
    if (drive && medium) {
        throw UsageError{QStringLiteral("Give --drive or --medium, not both.")};
    }
    if (drive) {
        const QString letter = value(CliOption::Drive).toUpper();
        if (letter != QLatin1String("A") && letter != QLatin1String("B")) {
            throw UsageError{QStringLiteral("--drive takes A or B.")};
        }
        // Only the chosen drive answers, so the probe cannot take the other one.
        m_drives.setEntry(letter == QLatin1String("A") ? 2 : 1, QString());
        return true;
    }
    if (medium) {
        const DriveEntryCheck check = checkDriveEntry(value(CliOption::Medium), openDiskImage);
        if (!check.usable) {
            throw Failure{check.text};
        }
        // Drive B is emptied as well, so the medium is the only one left to answer.
        m_drives.setEntry(1, check.entry);
        m_drives.setEntry(2, QString());
        return true;
    }
    return false;
}

bool CliRun::confirm(const QString &question)
{
    // show() would answer Cancel here without a word, so this test comes first and tells the user
    // about --yes.
    if (!isSet(CliOption::Yes) && !isatty(STDIN_FILENO)) {
        writeError(QStringLiteral("Nothing was changed: there is no terminal to ask on; give --yes to go ahead."));
        return false;
    }
    // Takes the progress text away so that the question starts on an empty line.
    m_progress.clear();
    return m_messages.show(question, int(MessageBox::Exclamation) | int(MessageBox::OkCancel),
                           QStringLiteral("Confirm")) == MessageBox::Ok;
}
