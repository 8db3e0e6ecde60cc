/*
 * Runs the program at VOLDEX_CLI for tests, either to its end with its output collected or on a
 * pseudo-terminal that is read while it runs, and can hold a catalog file in a transaction
 * meanwhile. Both ways of running prepare the argument and environment arrays before the child
 * exists, leaving it little to do but call execve. Terminal text gathers in m_shown through
 * readSome(), which waitFor() and finish() share. A catalog hold finds its connection again by
 * name when it is released.
 */
#include "support/clirunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The environment of a run: the test's own, without a display, with the home folder given.
QList<QByteArray> environmentFor(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("VOLDEX_HOME"), home);
    QList<QByteArray> variables;
    for (const QString &variable : environment.toStringList()) {
        variables.append(QFile::encodeName(variable));
    }
    return variables;
}

// The pointers lead into the strings' own buffers, so the list must outlive them and stay
// unchanged meanwhile. The closing null is how execve finds the end of the array.
std::vector<char *> pointersTo(QList<QByteArray> &strings)
{
    std::vector<char *> pointers;
    for (QByteArray &string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

QList<QByteArray> nativeArguments(const QStringList &arguments)
{
    QList<QByteArray> native{QByteArray(VOLDEX_CLI)};
    for (const QString &argument : arguments) {
        native.append(QFile::encodeName(argument));
    }
    return native;
}

} // namespace

// The arguments go to the program as these bytes: QProcess would write a name that is not UTF-8
// as UTF-8, so the child runs the program itself.
CliResult runVoldexCli(const QString &home, const QList<QByteArray> &arguments, const QString &outputFile)
{
    QList<QByteArray> argumentBytes = QList<QByteArray>{QByteArray(VOLDEX_CLI)} + arguments;
    QList<QByteArray> variables = environmentFor(home);
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(variables);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
    }
    // Runs in the child after QProcess has redirected its streams. The execve replaces the child
    // here, so the empty argument list given to start() never reaches the program; if it fails,
    // the run ends with status 127.
    process.setChildProcessModifier([&argv, &envp] {
        ::execve(argv.front(), argv.data(), envp.data());
        ::_exit(127);
    });
    process.start(QStringLiteral(VOLDEX_CLI), {});
    // On a timeout the default result has status -1 and no output, and the QProcess destructor
    // kills the program.
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

CliResult runVoldexCli(const QString &home, const QStringList &arguments, const QString &outputFile)
{
    QList<QByteArray> native = nativeArguments(arguments);
    // The overload for bytes puts the program's path in front itself.
    native.removeFirst();
    return runVoldexCli(home, native, outputFile);
}

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and "", and the last goes; "a\n\n" keeps one empty line, and
    // an empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

TerminalRun::TerminalRun(const QString &home, const QStringList &arguments)
{
    QList<QByteArray> argumentBytes = nativeArguments(arguments);
    QList<QByteArray> variables = environmentFor(home);
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(variables);
    int program = -1;
    if (::openpty(&m_terminal, &program, nullptr, nullptr, nullptr) != 0) {
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(program, STDERR_FILENO);
        ::execve(argv.front(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Only the program keeps the terminal open, so its end is the terminal's.
    ::close(program);
}

bool TerminalRun::catchesInterrupt() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Until the child has become the program, it has the test's handlers.
    bool program = false;
    // Name comes before SigCgt in the status, so the program is known when the mask is reached.
    // The kernel cuts that name to 15 characters, hence left(15).
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Name:")) {
            program = line.mid(5).trimmed() == QFileInfo(QStringLiteral(VOLDEX_CLI)).fileName().left(15).toUtf8();
        } else if (line.startsWith("SigCgt:")) {
            // The signals the program catches, in hexadecimal; SIGINT is bit 1 << (2 - 1).
            return program && (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1U << (SIGINT - 1))) != 0;
        }
    }
    return false;
}

TerminalRun::~TerminalRun()
{
    // Still positive when finish() has not collected the child; waiting after the kill leaves no
    // zombie.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_terminal >= 0) {
        ::close(m_terminal);
    }
}

bool TerminalRun::readSome(int timeoutMs)
{
    pollfd ready{m_terminal, POLLIN, 0};
    // A timeout is not the terminal's end, so callers watch their own deadline.
    if (::poll(&ready, 1, timeoutMs) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = ::read(m_terminal, buffer, sizeof buffer);
    if (got <= 0) {
        return false; // EIO: the program closed the terminal
    }
    m_shown.append(buffer, got);
    return true;
}

bool TerminalRun::waitFor(const QString &pattern)
{
    const QRegularExpression wanted(pattern);
    const QDeadlineTimer deadline(60000);
    // Matches against everything shown since the start, so text that came before this call counts
    // too.
    while (!wanted.match(QString::fromUtf8(m_shown)).hasMatch()) {
        if (deadline.hasExpired() || !readSome(int(deadline.remainingTime()))) {
            return false;
        }
    }
    return true;
}

void TerminalRun::interrupt()
{
    ::kill(m_pid, SIGINT);
}

int TerminalRun::finish()
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && readSome(int(deadline.remainingTime()))) {
    }
    int status = 0;
    // After a timeout m_pid keeps its value and the destructor kills the child. Once collected it
    // becomes -1, as the number may then pass to another process.
    if (!deadline.hasExpired() && ::waitpid(m_pid, &status, 0) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return -1;
}

CatalogHold::CatalogHold(const QString &catalogPath, const QString &begin)
    : m_connection(QStringLiteral("hold of ") + catalogPath)
{
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    holder.setDatabaseName(catalogPath);
    m_holding = holder.open() && QSqlQuery(holder).exec(begin);
}

CatalogHold::~CatalogHold()
{
    // The handle inside release() is gone when it returns, as removeDatabase() wants no handle
    // still in use.
    release();
    QSqlDatabase::removeDatabase(m_connection);
}

bool CatalogHold::release()
{
    // With false, a closed connection is not opened again, so a second release() returns false.
    QSqlDatabase holder = QSqlDatabase::database(m_connection, false);
    if (!holder.isOpen()) {
        return false;
    }
    const bool ended = !m_holding || QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
    m_holding = false;
    holder.close();
    return ended;
}
