#include "cli/clicommands.h"

#include "catalog/catalog.h"
#include "catalog/catalogcopy.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/cataloglocation.h"
#include "catalog/compaction.h"
#include "catalog/maintenance.h"
#include "catalog/serverengine.h"
#include "cli/climessages.h"
#include "cli/clioutput.h"
#include "cli/diskchoice.h"
#include "cli/imagestoadd.h"
#include "listings/export.h"
#include "listings/statistics.h"
#include "logging/adddiskflow.h"
#include "logging/diskdelete.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "logging/volumecheck.h"
#include "media/driveprobe.h"
#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "platform/homefolder.h"
#include "platform/nativename.h"
#include "platform/privateprofile.h"
#include "platform/visiblelength.h"
#include "search/catalogsearch.h"
#include "search/duplicates.h"
#include "search/searchresultmodel.h"
#include "search/searchrun.h"
#include "views/diskview.h"
#include "views/displayformats.h"
#include "views/fileview.h"
#include "views/zipentryview.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int longestDiskName = 25;
const char *const commandSummary =
    "Commands:\n"
    "  add NAME (--drive A|B | --medium PATH) [--zip] [--all-levels] [--no-descriptions]\n"
    "  add-images [--zip] [--all-levels] [--no-descriptions] [--name-from label|file] IMAGE...\n"
    "  update DISK [--drive A|B | --medium PATH] [--zip] [--no-descriptions] [--yes] [--force]\n"
    "  delete DISK [--yes]\n"
    "  disks | files DISK [--damaged] | entries DISK FILENAME\n"
    "  search (--name PATTERN | --note TEXT)\n"
    "  duplicates\n"
    "  stats | check | compact\n"
    "  export [--disk DISK] [--format csv|html] [--output FILE]\n"
    "  copy --from CATALOG --to CATALOG\n"
    "DISK is a disk's ID or its exact name.";

// A command line that cannot run as given.
struct UsageError
{
    QString text;
};

// A failure whose text was not shown yet.
struct Failure
{
    QString text;
};

// An argument typed as text (a disk's name, a pattern, a note), not a path: its bytes read as
// UTF-8, as the catalog holds its text. The arguments come in the text form of nameFromNative, so
// that a path's bytes reach the file system unchanged.
QString typedText(const QString &argument)
{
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

struct Options
{
    QCommandLineOption catalog{
        QStringLiteral("catalog"),
        QStringLiteral("The catalog file to use, or a server's: postgresql://user@host:port/dbname."),
        QStringLiteral("PATH|URL")};
    QCommandLineOption drive{QStringLiteral("drive"), QStringLiteral("Read drive A or B as voldex.ini names it."),
                             QStringLiteral("A|B")};
    QCommandLineOption medium{QStringLiteral("medium"),
                              QStringLiteral("Read this folder, block device or diskette image as drive A."),
                              QStringLiteral("PATH")};
    QCommandLineOption zip{QStringLiteral("zip"), QStringLiteral("Log the entries of the ZIP archives found.")};
    QCommandLineOption noDescriptions{
        QStringLiteral("no-descriptions"),
        QStringLiteral("Leave the notes empty that the disk's DESCRIPT.ION and FILE_ID.DIZ would give.")};
    QCommandLineOption allLevels{QStringLiteral("all-levels"),
                                 QStringLiteral("Log every folder level, not only the root and its folders; "
                                                "the disk's updates then walk as deep.")};
    QCommandLineOption yes{QStringLiteral("yes"), QStringLiteral("Answer yes to the confirmation.")};
    QCommandLineOption force{QStringLiteral("force"),
                             QStringLiteral("Update from a diskette whose label or serial number is another.")};
    QCommandLineOption nameFrom{QStringLiteral("name-from"),
                                QStringLiteral("Name each image's disk after its volume label or its file."),
                                QStringLiteral("label|file"), QStringLiteral("label")};
    QCommandLineOption name{QStringLiteral("name"), QStringLiteral("Search the names of files and entries."),
                            QStringLiteral("PATTERN")};
    QCommandLineOption note{QStringLiteral("note"), QStringLiteral("Search the notes of files and entries."),
                            QStringLiteral("TEXT")};
    QCommandLineOption format{QStringLiteral("format"), QStringLiteral("Write listings as tsv, csv or json."),
                              QStringLiteral("tsv|csv|json"), QStringLiteral("tsv")};
    // export's own: the disk to export (else the whole catalog) and the file written (else
    // standard output).
    QCommandLineOption disk{QStringLiteral("disk"), QStringLiteral("Export this disk only."), QStringLiteral("DISK")};
    QCommandLineOption output{QStringLiteral("output"), QStringLiteral("Write the export to this file."),
                              QStringLiteral("FILE")};
    // copy's own: the catalog copied and the new one, each a file or a server's URL.
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("Copy this catalog (a file or a server's URL)."),
                            QStringLiteral("CATALOG")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("Copy into this new catalog."),
                          QStringLiteral("CATALOG")};
    QCommandLineOption damaged{QStringLiteral("damaged"),
                               QStringLiteral("List only the files on sectors their dump could not read well.")};
};

// One run of a command: the parsed line, the catalog, the drives and the message boxes.
class Run
{
public:
    Run(const QCommandLineParser &parser, const Options &options)
        : m_parser(parser)
        , m_options(options)
        , m_home(homeFolder())
        , m_messages(parser.isSet(options.yes))
        , m_drives(m_home + QStringLiteral("/voldex.ini"), openDiskImage)
    {}

    int execute();

private:
    QStringList arguments() const { return m_parser.positionalArguments().mid(1); }
    QString argument(qsizetype index, const char *what) const;
    void expectArguments(qsizetype count) const;
    ListingFormat listingFormat() const;
    bool descriptions() const { return !m_parser.isSet(m_options.noDescriptions); }

    CatalogLocation location() const;
    // Where repair and compaction write their copy: the home folder, made when missing, as it is
    // for a --catalog elsewhere.
    QString temporaryPath() const;
    Catalog &catalog();
    void closeCatalog() { m_catalog.reset(); }
    // The routines' progress goes to the progress line, after the task begun last.
    LoggingContext context()
    {
        return {catalog(), m_drives, m_messages, [](SoundEvent) {},
                LoggingProgress([this](const ProgressCounts &counts) {
                    m_progress.show(m_task + QLatin1Char(' ') + progressText(counts));
                    return true;
                })};
    }
    // Shows what the command does now on the progress line.
    void begin(const QString &task)
    {
        m_task = task;
        m_progress.show(task);
    }
    DiskRecord disk(const QString &idOrName);
    // Sets the drives as --drive and --medium say; false when neither is given.
    bool chooseDrives();
    // Asks before a change with no way back; false when the answer is no or cannot be asked.
    bool confirm(const QString &question);

    int add();
    int addImages();
    int update();
    int remove();
    int disks();
    int files();
    int entries();
    int search();
    int duplicates();
    int stats();
    int check();
    int compact();
    int exportListing();
    int copy();

    const QCommandLineParser &m_parser;
    const Options &m_options;
    const QString m_home;
    CliMessages m_messages;
    SystemDrives m_drives;
    std::unique_ptr<Catalog> m_catalog;
    ProgressLine m_progress;
    QString m_task;
};

QString Run::argument(qsizetype index, const char *what) const
{
    const QStringList given = arguments();
    if (index >= given.size()) {
        throw UsageError{QStringLiteral("Missing %1.").arg(QLatin1String(what))};
    }
    return typedText(given.at(index));
}

void Run::expectArguments(qsizetype count) const
{
    if (arguments().size() > count) {
        throw UsageError{QStringLiteral("Unexpected argument \"%1\".").arg(arguments().at(count))};
    }
}

ListingFormat Run::listingFormat() const
{
    const std::optional<ListingFormat> format = listingFormatNamed(m_parser.value(m_options.format));
    if (!format) {
        throw UsageError{QStringLiteral("--format takes tsv, csv or json.")};
    }
    return *format;
}

// A catalog named on the command line: a server's URL as it is, a file's path from the current
// folder.
QString catalogArgument(const QString &value)
{
    return isServerCatalog(value) ? value : QDir::cleanPath(absoluteName(value));
}

// The catalog the program opens with the home folder's voldex.ini; --catalog names another.
CatalogLocation Run::location() const
{
    if (m_parser.isSet(m_options.catalog)) {
        const QString path = catalogArgument(m_parser.value(m_options.catalog));
        if (isServerCatalog(path)) {
            return {path, path};
        }
        return {QFileInfo(path).path(), path};
    }
    return catalogLocation(m_home + QStringLiteral("/voldex.ini"), m_home);
}

QString Run::temporaryPath() const
{
    QString error;
    if (!ensureHomeFolder(m_home, &error)) {
        throw Failure{error};
    }
    return m_home + QStringLiteral("/newbase.mdb");
}

Catalog &Run::catalog()
{
    if (m_catalog) {
        return *m_catalog;
    }
    const CatalogLocation where = location();
    if (!m_parser.isSet(m_options.catalog) && !isServerCatalog(where.path)) {
        QString error;
        if (!ensureHomeFolder(QFileInfo(where.path).absolutePath(), &error)) {
            throw Failure{error};
        }
    }
    m_catalog = openOrCreateCatalog(where.path);
    if (!m_catalog->notice().isEmpty()) {
        writeError(m_catalog->notice());
    }
    return *m_catalog;
}

DiskRecord Run::disk(const QString &idOrName)
{
    const DiskChoice choice = chooseDisk(catalog(), idOrName);
    if (!choice.disk) {
        throw Failure{choice.error};
    }
    return *choice.disk;
}

bool Run::chooseDrives()
{
    const bool drive = m_parser.isSet(m_options.drive);
    const bool medium = m_parser.isSet(m_options.medium);
    if (drive && medium) {
        throw UsageError{QStringLiteral("Give --drive or --medium, not both.")};
    }
    if (drive) {
        const QString letter = m_parser.value(m_options.drive).toUpper();
        if (letter != QLatin1String("A") && letter != QLatin1String("B")) {
            throw UsageError{QStringLiteral("--drive takes A or B.")};
        }
        // Only the chosen drive answers, so the probe cannot take the other one.
        m_drives.setEntry(letter == QLatin1String("A") ? 2 : 1, QString());
        return true;
    }
    if (medium) {
        const DriveEntryCheck check = checkDriveEntry(m_parser.value(m_options.medium), openDiskImage);
        if (!check.usable) {
            throw Failure{check.text};
        }
        m_drives.setEntry(1, check.entry);
        m_drives.setEntry(2, QString());
        return true;
    }
    return false;
}

bool Run::confirm(const QString &question)
{
    if (!m_parser.isSet(m_options.yes) && !isatty(STDIN_FILENO)) {
        writeError(QStringLiteral("Nothing was changed: there is no terminal to ask on; give --yes to go ahead."));
        return false;
    }
    m_progress.clear();
    return m_messages.show(question, int(MessageBox::Exclamation) | int(MessageBox::OkCancel),
                           QStringLiteral("Confirm")) == MessageBox::Ok;
}

int Run::add()
{
    const QString name = argument(0, "the disk's name");
    expectArguments(1);
    if (name.isEmpty() || visibleLength(name) > longestDiskName) {
        throw UsageError{QStringLiteral("A disk's name is 1 to %1 characters long.").arg(longestDiskName)};
    }
    if (!chooseDrives()) {
        throw UsageError{QStringLiteral("add reads --drive A|B or --medium PATH.")};
    }
    LoggingContext logging = context();
    begin(QStringLiteral("Logging \"%1\"...").arg(name));
    const std::optional<AddedDisk> added = addDiskToCatalog(logging, name, m_parser.isSet(m_options.zip),
                                                            m_parser.isSet(m_options.allLevels), descriptions());
    m_progress.clear();
    if (!added) {
        return CliFailed;
    }
    writeLine(QStringLiteral("%1\t%2").arg(added->ID).arg(name));
    return CliDone;
}

// The name of an image's disk: its volume label, or its file's name without the extension when
// it has none or that is asked for.
QString imageDiskName(Medium &medium, const QString &image, bool fromFile)
{
    QString name;
    if (!fromFile) {
        for (const MediumEntry &entry : medium.list(QString())) {
            if (entry.volumeLabel) {
                name = entry.name.trimmed();
            }
        }
    }
    if (name.isEmpty()) {
        name = QFileInfo(image).completeBaseName();
    }
    return visibleLeft(name, longestDiskName);
}

int Run::addImages()
{
    const QStringList arguments = this->arguments();
    if (arguments.isEmpty()) {
        throw UsageError{QStringLiteral("Missing the images to add.")};
    }
    const QString nameFrom = m_parser.value(m_options.nameFrom);
    if (nameFrom != QLatin1String("label") && nameFrom != QLatin1String("file")) {
        throw UsageError{QStringLiteral("--name-from takes label or file.")};
    }
    // An archive of several images, as preservation sets ship, is one disk an image: each is
    // unpacked into a folder of its own and named "SET.ZIP: GAME1.IMD".
    QTemporaryDir unpacked;
    QList<ImageToAdd> images;
    int failed = 0;
    for (const QString &argument : arguments) {
        try {
            images.append(imagesToAdd(argument, unpacked));
        } catch (const MediumError &error) {
            m_messages.setPrefix(argument + QStringLiteral(": "));
            showFailure(m_messages, error.text());
            ++failed;
        }
    }
    LoggingContext logging = context();
    for (qsizetype index = 0; index < images.size(); ++index) {
        const ImageToAdd &image = images.at(index);
        begin(QStringLiteral("[%1/%2] %3").arg(index + 1).arg(images.size()).arg(image.shown));
        m_messages.setPrefix(image.shown + QStringLiteral(": "));
        QString name;
        const DriveEntryCheck check = checkDriveEntry(image.file, openDiskImage);
        try {
            std::optional<OpenedMedium> opened =
                check.usable && check.text != QLatin1String("Folder") ? openDiskImage(check.entry) : std::nullopt;
            if (!opened && image.member) {
                m_progress.clear();
                writeError(QStringLiteral("%1 is no disk image; skipped.").arg(image.shown));
                continue; // a set's notes or pictures beside its images
            }
            if (!opened) {
                throw MediumError(check.usable ? QStringLiteral("%1 is not a diskette image").arg(image.shown)
                                               : check.text);
            }
            name = image.member ? visibleLeft(image.shown, longestDiskName)
                                : imageDiskName(*opened->medium, image.file, nameFrom == QLatin1String("file"));
        } catch (const MediumError &error) {
            m_progress.clear();
            showFailure(m_messages, error.text());
            ++failed;
            continue;
        }
        m_drives.setEntry(1, check.entry);
        m_drives.setEntry(2, QString());
        const std::optional<AddedDisk> added = addDiskToCatalog(logging, name, m_parser.isSet(m_options.zip),
                                                                m_parser.isSet(m_options.allLevels), descriptions());
        m_progress.clear();
        if (!added) {
            ++failed;
        } else {
            writeLine(QStringLiteral("%1\t%2\t%3").arg(image.shown).arg(added->ID).arg(name));
        }
    }
    m_messages.setPrefix(QString());
    return failed == 0 ? CliDone : CliFailed;
}

int Run::update()
{
    const DiskRecord chosen = disk(argument(0, "the disk"));
    expectArguments(1);
    chooseDrives();
    LoggingContext logging = context();
    const std::optional<ProbedDrive> probed = ProbeDrive(m_drives);
    if (!probed) {
        ReportNoDiskette(logging);
        return CliFailed;
    }
    // Another diskette than the disk's is refused, not asked about: --yes answers the questions.
    const QString other = otherDisketteText(chosen, identityInDrive(m_drives, probed->drive), probed->drive);
    if (!other.isEmpty() && !m_parser.isSet(m_options.force)) {
        writeError(other + QStringLiteral(" Nothing was changed; give --force to update it anyway."));
        return CliFailed;
    }
    begin(QStringLiteral("Reading \"%1\"...").arg(chosen.DiskName));
    const std::optional<ConfirmListNames> names = prepareUpdate(logging, chosen.ID);
    if (!names) {
        return CliFailed;
    }
    const UpdateDifferences differences = updateDifferences(*names);
    Table changes{{QStringLiteral("Change"), QStringLiteral("File")}, {}};
    const auto list = [&changes](const QString &change, const QStringList &names) {
        for (const QString &name : names) {
            changes.rows.append({change, name});
        }
    };
    list(QStringLiteral("added"), differences.added);
    list(QStringLiteral("removed"), differences.removed);
    list(QStringLiteral("changed"), differences.changed);
    m_progress.clear();
    printTable(changes, ListingFormat::Tabs);
    if (!confirm(QStringLiteral("Update the disk \"%1\" from the diskette?").arg(chosen.DiskName))) {
        return CliFailed;
    }
    begin(QStringLiteral("Updating \"%1\"...").arg(chosen.DiskName));
    UpdateReport report;
    const UpdateOutcome outcome =
        applyUpdate(logging, chosen.ID, m_parser.isSet(m_options.zip), descriptions(), &report);
    m_progress.clear();
    if (outcome == UpdateOutcome::Undone) {
        return CliFailed;
    }
    for (const QString &line : updateReportLines(report, chosen.DiskName)) {
        writeLine(line);
    }
    return outcome == UpdateOutcome::Updated ? CliDone : CliFailed;
}

int Run::remove()
{
    const DiskRecord chosen = disk(argument(0, "the disk"));
    expectArguments(1);
    if (!confirm(deleteDiskQuestion(chosen.DiskName))) {
        return CliFailed;
    }
    return removeDiskFromCatalog(catalog(), m_messages, chosen.ID) ? CliDone : CliFailed;
}

int Run::disks()
{
    expectArguments(0);
    const ListingFormat format = listingFormat();
    DiskView view;
    view.setCatalog(&catalog());
    view.refresh();
    Table table = tableOf(view);
    table.headings.prepend(QStringLiteral("ID"));
    table.headings << QStringLiteral("Volume Label") << QStringLiteral("Volume Serial")
                   << DisplayFormats::dumpHeadings();
    for (int row = 0; row < view.rowCount(); ++row) {
        const DiskRecord &disk = view.at(row);
        table.rows[row].prepend(QString::number(disk.ID));
        table.rows[row] << disk.VolumeLabel << disk.VolumeSerial << DisplayFormats::dumpFields(disk.Dump);
    }
    printTable(table, format);
    return CliDone;
}

int Run::files()
{
    const DiskRecord chosen = disk(argument(0, "the disk"));
    expectArguments(1);
    const ListingFormat format = listingFormat();
    FileView view;
    view.setCatalog(&catalog());
    view.setSource(chosen.ID, FileOrder::Natural);
    view.refresh();
    if (!m_parser.isSet(m_options.damaged)) {
        printTable(tableOf(view), format);
        return CliDone;
    }
    // The files whose data lies on sectors the dump read with an error or not at all, each with
    // the count of those sectors.
    const Table all = tableOf(view);
    Table table{all.headings + QStringList{QStringLiteral("Bad Sectors")}, {}};
    for (int row = 0; row < view.rowCount(); ++row) {
        if (const int bad = view.at(row).BadSectors; bad > 0) {
            table.rows.append(all.rows.at(row) + QStringList{QString::number(bad)});
        }
    }
    printTable(table, format);
    return CliDone;
}

int Run::entries()
{
    const DiskRecord chosen = disk(argument(0, "the disk"));
    const QString wanted = argument(1, "the archive's file name");
    expectArguments(2);
    const ListingFormat format = listingFormat();
    // A bare name is looked for in every folder; a whole path ("A:\GAMES\DOOM.ZIP") in its own.
    QList<FileRecord> found;
    for (const FileRecord &file : catalog().files(chosen.ID, FileOrder::Natural)) {
        if (file.FileName.compare(wanted, Qt::CaseInsensitive) == 0 ||
            QString(file.FilePath + file.FileName).compare(wanted, Qt::CaseInsensitive) == 0) {
            found.append(file);
        }
    }
    if (found.isEmpty()) {
        throw Failure{QStringLiteral("No file \"%1\" is logged on disk \"%2\".").arg(wanted, chosen.DiskName)};
    }
    if (found.size() > 1) {
        QStringList paths;
        for (const FileRecord &file : found) {
            paths.append(file.FilePath + file.FileName);
        }
        throw Failure{QStringLiteral("\"%1\" names %2 files; give one of %3.")
                          .arg(wanted)
                          .arg(found.size())
                          .arg(paths.join(QStringLiteral(", ")))};
    }
    if (!found.first().ZipInfo) {
        throw Failure{QStringLiteral("The entries of \"%1\" are not logged.").arg(wanted)};
    }
    ZipEntryView view;
    view.setCatalog(&catalog());
    view.setArchive(found.first().FileID);
    view.refresh();
    printTable(tableOf(view), format);
    return CliDone;
}

int Run::search()
{
    expectArguments(0);
    const ListingFormat format = listingFormat();
    const bool byName = m_parser.isSet(m_options.name);
    if (byName == m_parser.isSet(m_options.note)) {
        throw UsageError{QStringLiteral("search takes --name PATTERN or --note TEXT.")};
    }
    const SearchRequest request{typedText(m_parser.value(byName ? m_options.name : m_options.note)),
                                byName ? SearchField::Name : SearchField::Description};
    SearchRun run = runSearch(catalog(), request, m_messages, [](SoundEvent) {});
    if (run.outcome != SearchOutcome::Found) {
        return CliFailed;
    }
    SearchResultModel results;
    results.setHits(std::move(run.hits), std::move(run.rest));
    results.readAll();
    // The results window's line split at its tabs, the name without the blanks that pad it.
    Table table{
        {QStringLiteral("Name"), QStringLiteral("Where"), QStringLiteral("Disk or archive"), QStringLiteral("Disk ID")},
        {}};
    for (int row = 0; row < results.rowCount(); ++row) {
        QStringList fields = resultLine(results.hit(row)).split(u'\t');
        for (QString &field : fields) {
            field = field.trimmed();
        }
        fields.append(QString::number(results.hit(row).diskId));
        table.rows.append(fields);
    }
    printTable(table, format);
    return CliDone;
}

// The files and entries of one name and size on more than one disk, a line a copy.
int Run::duplicates()
{
    expectArguments(0);
    const ListingFormat format = listingFormat();
    const QList<DuplicateGroup> groups = findDuplicates(catalog());
    Table table{duplicateHeadings(), {}};
    for (qsizetype group = 0; group < groups.size(); ++group) {
        for (const DuplicateCopy &copy : groups.at(group).copies) {
            table.rows.append(duplicateFields(group + 1, groups.at(group), copy));
        }
    }
    printTable(table, format);
    return CliDone;
}

int Run::stats()
{
    expectArguments(0);
    const ListingFormat format = listingFormat();
    const CatalogLocation where = location();
    const CatalogStatistics figures = gatherStatistics(catalog(), where.folder, where.path);
    Table table{{QStringLiteral("Figure"), QStringLiteral("Value")}, {}};
    for (const StatisticsLine &line : statisticsLines(figures)) {
        table.rows.append({line.caption, line.value});
    }
    printTable(table, format);
    return CliDone;
}

int Run::check()
{
    expectArguments(0);
    catalog(); // a missing catalog is made first, as for every command
    closeCatalog();
    const QString path = location().path;
    m_progress.show(QStringLiteral("Repairing..."));
    try {
        Maintenance::repair(path, temporaryPath());
    } catch (const CatalogError &error) {
        m_progress.clear();
        showFailure(m_messages, QStringLiteral("Repair stopped while repairing %1:\n%2").arg(path, error.text()));
        return CliFailed;
    }
    m_progress.clear();
    writeLine(QStringLiteral("Database checked!"));
    return CliDone;
}

int Run::compact()
{
    expectArguments(0);
    catalog();
    closeCatalog();
    const QString path = location().path;
    const CompactOutcome outcome =
        repairAndCompact(path, temporaryPath(), [this](const QString &step) { m_progress.show(step); });
    if (!outcome.compacted) {
        m_progress.clear();
        showFailure(m_messages, outcome.failure);
        return CliFailed;
    }
    m_progress.clear();
    writeLine(QStringLiteral("Database repaired and compacted!"));
    return CliDone;
}

int Run::exportListing()
{
    expectArguments(0);
    ExportRequest request;
    const QString format = m_parser.isSet(m_options.format) ? m_parser.value(m_options.format) : QString();
    if (format == QLatin1String("html")) {
        request.format = ExportFormat::Html;
    } else if (!format.isEmpty() && format != QLatin1String("csv")) {
        throw UsageError{QStringLiteral("export's --format takes csv or html.")};
    }
    if (m_parser.isSet(m_options.disk)) {
        request.scope = ExportScope::Disk;
        request.diskId = disk(typedText(m_parser.value(m_options.disk))).ID;
    }
    // A file is written whole or not at all: it replaces the old one only once every row is in.
    const bool toFile = m_parser.isSet(m_options.output);
    QSaveFile file(toFile ? absoluteName(m_parser.value(m_options.output)) : QString());
    QFile standardOutput;
    QIODevice &out = toFile ? static_cast<QIODevice &>(file) : standardOutput;
    if (!(toFile ? file.open(QIODevice::WriteOnly) : standardOutput.open(stdout, QIODevice::WriteOnly))) {
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(file.fileName(), out.errorString())};
    }
    const ExportOutcome outcome = ::exportListing(catalog(), request, out);
    if (outcome.failure.isEmpty() && toFile && !file.commit()) {
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString())};
    }
    if (!outcome.failure.isEmpty()) {
        throw Failure{outcome.failure};
    }
    return CliDone;
}

int Run::copy()
{
    expectArguments(0);
    if (!m_parser.isSet(m_options.from) || !m_parser.isSet(m_options.to)) {
        throw UsageError{QStringLiteral("copy needs --from and --to.")};
    }
    const QString from = catalogArgument(m_parser.value(m_options.from));
    const QString to = catalogArgument(m_parser.value(m_options.to));
    begin(QStringLiteral("Copying %1 to %2...").arg(from, to));
    copyCatalog(from, to);
    m_progress.clear();
    writeLine(QStringLiteral("Catalog copied to %1.").arg(to));
    return CliDone;
}

int Run::execute()
{
    using Command = int (Run::*)();
    static const QHash<QString, Command> commands{
        {QStringLiteral("add"), &Run::add},         {QStringLiteral("add-images"), &Run::addImages},
        {QStringLiteral("update"), &Run::update},   {QStringLiteral("delete"), &Run::remove},
        {QStringLiteral("disks"), &Run::disks},     {QStringLiteral("files"), &Run::files},
        {QStringLiteral("entries"), &Run::entries}, {QStringLiteral("search"), &Run::search},
        {QStringLiteral("stats"), &Run::stats},     {QStringLiteral("check"), &Run::check},
        {QStringLiteral("compact"), &Run::compact}, {QStringLiteral("export"), &Run::exportListing},
        {QStringLiteral("copy"), &Run::copy},       {QStringLiteral("duplicates"), &Run::duplicates}};
    const QStringList positional = m_parser.positionalArguments();
    if (positional.isEmpty()) {
        throw UsageError{QStringLiteral("Missing the command.")};
    }
    const Command command = commands.value(positional.first());
    if (!command) {
        throw UsageError{QStringLiteral("Unknown command \"%1\".").arg(positional.first())};
    }
    try {
        return (this->*command)();
    } catch (const CatalogError &error) {
        m_progress.clear();
        showFailure(m_messages, error.text());
        return CliFailed;
    }
}

// The password of a server's catalog, typed at the terminal without being shown; nothing when
// the standard input is not a terminal.
std::optional<QString> askPassword(const QString &url)
{
    if (::isatty(STDIN_FILENO) == 0) {
        return std::nullopt;
    }
    QTextStream(stderr) << "Password for " << url << ": " << Qt::flush;
    termios shown{};
    ::tcgetattr(STDIN_FILENO, &shown);
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    QTextStream(stderr) << '\n';
    if (!read) {
        return std::nullopt;
    }
    QString password = QString::fromLocal8Bit(line);
    std::fill(std::begin(line), std::end(line), '\0');
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r'))) {
        password.chop(1);
    }
    return password;
}

} // namespace

int runCli(const QStringList &arguments)
{
    setServerPasswordPrompt(askPassword);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Voldex's catalog of diskettes, without windows.\n") +
                                     QLatin1String(commandSummary));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const Options options;
    parser.addOptions({options.catalog, options.drive, options.medium, options.zip, options.allLevels,
                       options.noDescriptions, options.yes, options.force, options.nameFrom, options.name, options.note,
                       options.format, options.disk, options.output, options.from, options.to, options.damaged});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("COMMAND [ARGUMENT...]"));
    if (!parser.parse(arguments)) {
        writeError(parser.errorText());
        return CliUsage;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return CliDone;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        return CliDone;
    }
    try {
        Run run(parser, options);
        return run.execute();
    } catch (const UsageError &error) {
        writeError(error.text + QStringLiteral("\nRun voldex-cli --help for the commands."));
        return CliUsage;
    } catch (const Failure &failure) {
        writeError(failure.text);
        return CliFailed;
    }
}
