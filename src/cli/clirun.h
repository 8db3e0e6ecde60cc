#pragma once

#include "catalog/cataloglocation.h"
#include "catalog/records.h"
#include "cli/climessages.h"
#include "cli/clioptions.h"
#include "cli/clioutput.h"
#include "logging/loggingcontext.h"
#include "media/systemdrives.h"

#include <QString>
#include <QStringList>

#include <memory>

class Catalog;
class QCommandLineParser;

// The longest disk name, in characters as the user sees them.
inline constexpr int longestDiskName = 25;

// A command line that cannot run as given: exit status 2, with a pointer to --help.
struct UsageError
{
    QString text;
};

// A failure whose text was not shown yet: exit status 1, or the status given.
struct Failure
{
    QString text;
    int status = 1; // CliFailed
};

// An argument typed as text (a disk's name, a pattern, a note), not a path: its bytes read as
// UTF-8, as the catalog holds its text. The arguments come in the text form of nameFromNative, so
// that a path's bytes reach the file system unchanged.
QString typedText(const QString &argument);

void writeError(const QString &text);
void writeLine(const QString &text);

// A catalog named on the command line: a server's URL as it is, a file's path from the current
// folder.
QString catalogArgument(const QString &value);

// One run of a command: the parsed line, the catalog, the drives and the message boxes, and what
// every command's routine does with them.
class CliRun final
{
    Q_DISABLE_COPY_MOVE(CliRun)

public:
    CliRun(const QCommandLineParser &parser, const CliOptions &options);
    ~CliRun();

    bool isSet(CliOption option) const;
    QString value(CliOption option) const;
    // The command's own arguments, after its name.
    QStringList arguments() const;
    // The argument at index as typed text; a UsageError naming what is missing when there is none.
    QString argument(qsizetype index, const char *what) const;
    void expectArguments(qsizetype count) const;
    ListingFormat listingFormat() const;
    bool descriptions() const { return !isSet(CliOption::NoDescriptions); }

    CatalogLocation location() const;
    // Where repair and compaction write their copy: the home folder, made when missing, as it is
    // for a --catalog elsewhere.
    QString temporaryPath() const;
    Catalog &catalog();
    void closeCatalog();
    // The routines' progress goes to the progress line, after the task begun last; Ctrl+C cancels.
    LoggingContext context();
    // Shows what the command does now on the progress line.
    void begin(const QString &task);
    ProgressLine &progress() { return m_progress; }
    CliMessages &messages() { return m_messages; }
    SystemDrives &drives() { return m_drives; }

    DiskRecord disk(const QString &idOrName);
    // Sets the drives as --drive and --medium say; false when neither is given.
    bool chooseDrives();
    // Asks before a change with no way back; false when the answer is no or cannot be asked.
    bool confirm(const QString &question);

private:
    const QCommandLineParser &m_parser;
    const CliOptions &m_options;
    const QString m_home;
    CliMessages m_messages;
    SystemDrives m_drives;
    std::unique_ptr<Catalog> m_catalog;
    ProgressLine m_progress;
    QString m_task;
};
