/*
 * Turns the program's arguments into the run of one command and an exit status. runCli() passes
 * them to runCommandLine(), which parses them, answers --help and --version, and otherwise lets
 * execute() find the command's row in the table, check its options and call its routine. Wrong
 * usage and other failures travel up as exceptions and become a message and a status there, while
 * a CatalogError is caught in execute(), where the run and its progress line still exist.
 * checkedOutput() comes last, because output can be lost even when the command succeeded.
 */
#include "cli/clicommands.h"

#include "catalog/catalogerror.h"
#include "catalog/serverengine.h"
#include "cli/cliinterrupt.h"
#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <termios.h>
#include <unistd.h>

namespace {

// What Ctrl+C does to a command: end the program, as it ends any, or stop the command at its next
// step with its work undone.
enum class OnInterrupt { EndsProgram, UndoesWork };

// One command of voldex-cli: what it is called, what follows its name, what it does, the options
// it takes besides --catalog, its routine, and what Ctrl+C does to it. --help is written from this
// table, and a command line is refused that gives a command an option not in its row.
struct CliCommand
{
    const char *name;
    const char *synopsis;
    const char *help;
    // Tested with takes() in checkOptions(); 0 allows no option but --catalog, which is let
    // through for every command.
    CliOptionSet options;
    int (*routine)(CliRun &);
    // A row that leaves this out gets no InterruptWatch from execute().
    OnInterrupt interrupt = OnInterrupt::EndsProgram;
};

constexpr OnInterrupt undone = OnInterrupt::UndoesWork;

// Shared by add, add-images and update; takes() makes a set of the first option, to which | adds
// the others.
constexpr CliOptionSet logging = takes(CliOption::Zip) | CliOption::NoDescriptions | CliOption::Hash | CliOption::Types;
constexpr CliOptionSet listing = takes(CliOption::Format);

// --help lists the commands in this order. The names must differ, as execute() takes the first row
// that matches.
constexpr CliCommand table[] = {
    {"add", "NAME (--drive A|B | --medium PATH) [--zip] [--all-levels] [--no-descriptions] [--hash] [--types]",
     "Log the diskette in a drive, or a folder or image, as a new disk.",
     logging | CliOption::Drive | CliOption::Medium | CliOption::AllLevels, addCommand, undone},
    {"add-images", "[--zip] [--all-levels] [--no-descriptions] [--hash] [--types] [--name-from label|file] IMAGE...",
     "Log each diskette image as a new disk.", logging | CliOption::AllLevels | CliOption::NameFrom, addImagesCommand,
     undone},
    {"update", "DISK [--drive A|B | --medium PATH] [--zip] [--no-descriptions] [--hash] [--types] [--yes] [--force]",
     "Bring a disk up to date with its diskette, as deep as the disk was added.",
     logging | CliOption::Drive | CliOption::Medium | CliOption::Yes | CliOption::Force, updateCommand, undone},
    {"delete", "DISK [--yes]", "Delete a disk and its files from the catalog.", takes(CliOption::Yes), deleteCommand},
    {"disks", "[--format tsv|csv|json]", "List the disks.", listing, disksCommand},
    {"files", "DISK [--hashes] [--types] [--damaged] [--format tsv|csv|json]", "List a disk's files.",
     listing | CliOption::Hashes | CliOption::Types | CliOption::Damaged, filesCommand},
    {"entries", "DISK FILENAME [--format tsv|csv|json]", "List the logged entries of an archive on a disk.", listing,
     entriesCommand},
    {"search", "(--name PATTERN | --note TEXT | --type MIME) [--format tsv|csv|json]",
     "Find files and entries by name or note, or files by their type.",
     listing | CliOption::Name | CliOption::Note | CliOption::Type, searchCommand},
    {"duplicates", "[--by-content] [--format tsv|csv|json]",
     "List the files and entries found on more than one disk, or the files of one content.",
     listing | CliOption::ByContent, duplicatesCommand},
    {"stats", "[--format tsv|csv|json]", "Show the catalog's figures.", listing, statsCommand},
    {"check", "", "Check the catalog and repair it.", 0, checkCommand},
    {"compact", "", "Repair the catalog and compact it.", 0, compactCommand, undone},
    {"export", "[--disk DISK] [--format csv|html|dfxml] [--hashes] [--output FILE]",
     "Export the catalog, or one disk, with every file and note.",
     takes(CliOption::Disk) | CliOption::Format | CliOption::Hashes | CliOption::Output, exportCommand, undone},
    {"copy", "--from CATALOG --to CATALOG", "Copy a catalog into a new one, a file or a server's.",
     takes(CliOption::From) | CliOption::To, copyCommand},
    {"dat", "import FILE... | sets | audit SET",
     "Import DAT files as sets, list the sets, or audit a set against the catalog's files.", 0, datCommand},
    {"verify", "DISK [--drive A|B | --medium PATH]",
     "Read a disk's diskette again and compare its files with the catalog's, changing nothing.",
     takes(CliOption::Drive) | CliOption::Medium, verifyCommand},
};

// The list of commands under --help's description.
QString commandSummary()
{
    QString text = QStringLiteral("Commands:\n");
    for (const CliCommand &command : table) {
        const QString usage = QStringLiteral("%1 %2").arg(QLatin1String(command.name), QLatin1String(command.synopsis));
        // Trimmed for check and compact, whose empty synopsis would leave a blank after the name.
        text += QStringLiteral("  %1\n      %2\n").arg(usage.trimmed(), QLatin1String(command.help));
    }
    return text + QStringLiteral("DISK is a disk's ID, as disks lists it, or its exact name.");
}

// Refuses an option the command does not take, so that none is silently ignored.
void checkOptions(const CliCommand &command, const QCommandLineParser &parser, const CliOptions &options)
{
    // Counts through the values of CliOption, which must therefore run from 0 to cliOptionCount -
    // 1 without a gap.
    for (unsigned option = 0; option < cliOptionCount; ++option) {
        const CliOption given = CliOption(option);
        // For "disks --zip" the row's set holds Format alone, so the test with Zip gives 0 and the
        // option is refused. isSet() is true only for options given on the command line, so a
        // default value is not refused.
        if (given != CliOption::Catalog && (command.options & takes(given)) == 0 && parser.isSet(options[given])) {
            throw UsageError{QStringLiteral("%1 does not take --%2.")
                                 .arg(QLatin1String(command.name), options[given].names().constFirst())};
        }
    }
}

// Throws UsageError for a missing or unknown command or a wrong option, all before the CliRun is
// made.
int execute(const QCommandLineParser &parser, const CliOptions &options)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        throw UsageError{QStringLiteral("Missing the command.")};
    }
    // The first positional argument is the command's name, matched exactly and with its case.
    const CliCommand *command = std::find_if(std::begin(table), std::end(table), [&](const CliCommand &row) {
        return positional.first() == QLatin1String(row.name);
    });
    if (command == std::end(table)) {
        throw UsageError{QStringLiteral("Unknown command \"%1\".").arg(positional.first())};
    }
    checkOptions(*command, parser, options);
    // Declared before run and so destroyed after it: the watch covers the whole life of the run
    // and is still there when interrupted() is asked at the end.
    std::optional<InterruptWatch> watch;
    if (command->interrupt == OnInterrupt::UndoesWork) {
        watch.emplace();
    }
    CliRun run(parser, options);
    // Stays so when a CatalogError cuts the routine short before it returns a status.
    int status = CliFailed;
    try {
        status = command->routine(run);
    } catch (const CatalogError &error) {
        run.progress().clear();
        showFailure(run.messages(), error.text());
    }
    // A command that finished in spite of Ctrl+C keeps CliDone, because its work stands; one that
    // did not reports CliInterrupted in place of its own failure.
    return watch && interrupted() && status != CliDone ? int(CliInterrupted) : status;
}

// A listing that did not reach its reader is a failure: standard output is flushed and its
// errors looked at once the command is done (a full disk, a closed pipe's reader). A command that
// failed already has said why.
int checkedOutput(int status)
{
    // The flush comes first, as buffered text can still fail to be written; ferror() then also
    // tells of a write that failed earlier, even if this flush went well.
    if ((std::fflush(stdout) == 0 && std::ferror(stdout) == 0) || status != CliDone) {
        return status;
    }
    // Kept at once, since building the message may change errno.
    const int error = errno;
    writeError(
        QStringLiteral("Cannot write the standard output: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    return CliFailed;
}

// The password of a server's catalog, typed at the terminal without being shown; nothing when
// the standard input is not a terminal.
std::optional<QString> askPassword(const QString &url)
{
    if (::isatty(STDIN_FILENO) == 0) {
        return std::nullopt;
    }
    // Goes to standard error, so that redirected output holds the command's lines alone; flushed
    // because no line end follows it.
    QTextStream(stderr) << "Password for " << url << ": " << Qt::flush;
    termios shown{};
    ::tcgetattr(STDIN_FILENO, &shown);
    // A changed copy, so that the terminal's former settings can be put back after the reading.
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    // The Enter that ended the password was not shown either, so the cursor is moved to a new line
    // here.
    QTextStream(stderr) << '\n';
    // End of input or a read error gives nothing, whereas Enter alone gives an empty password.
    if (!read) {
        return std::nullopt;
    }
    QString password = QString::fromLocal8Bit(line);
    std::fill(std::begin(line), std::end(line), '\0');
    // fgets() keeps the line's end: "abc\r\n" loses both characters and becomes "abc". Blanks
    // stay, as they may belong to the password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r'))) {
        password.chop(1);
    }
    return password;
}

int runCommandLine(const QStringList &arguments)
{
    // Set before any command runs, as opening a server's catalog may need it.
    setServerPasswordPrompt(askPassword);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Voldex's catalog of diskettes, without windows.\n") +
                                     commandSummary());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const CliOptions options;
    parser.addOptions(options.all());
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("COMMAND [ARGUMENT...]"));
    // parse() only reports what it found, where process() would end the program itself on an error
    // or --help; this way each outcome returns a status and passes through checkedOutput().
    if (!parser.parse(arguments)) {
        writeError(parser.errorText());
        return CliUsage;
    }
    // Looked at before execute(), so that --help needs no command beside it.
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
        return execute(parser, options);
    } catch (const UsageError &error) {
        // Only wrong usage gets the hint at --help; a Failure brings its own text and status.
        writeError(error.text + QStringLiteral("\nRun voldex-cli --help for the commands."));
        return CliUsage;
    } catch (const Failure &failure) {
        writeError(failure.text);
        return failure.status;
    }
}

} // namespace

int runCli(const QStringList &arguments)
{
    return checkedOutput(runCommandLine(arguments));
}
