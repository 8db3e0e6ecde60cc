#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// voldex-cli run as a program, with VOLDEX_HOME set to a test's home folder and no display.
struct CliResult
{
    int status = -1; // the exit status; -1 when the program did not end by itself
    QString out;
    QString err;
};

// Runs voldex-cli on these argument bytes, standard input /dev/null, and waits for its end; its
// standard output goes to outputFile instead when one is named.
CliResult runVoldexCli(const QString &home, const QList<QByteArray> &arguments, const QString &outputFile = {});
CliResult runVoldexCli(const QString &home, const QStringList &arguments, const QString &outputFile = {});

// Lines of the text without the empty one after its last line break.
QStringList linesOf(const QString &text);

// voldex-cli started with its standard error on a terminal, so that it shows its progress line
// there; standard output goes to /dev/null. The terminal holds only so much unread text, so a
// command with much progress to show waits for the test to read it.
class TerminalRun final
{
public:
    TerminalRun(const QString &home, const QStringList &arguments);
    ~TerminalRun();

    // Whether the program has a handler of its own for Ctrl+C by now (for QTRY_VERIFY).
    bool catchesInterrupt() const;
    // Reads the terminal until what was shown matches the pattern; false when the program ends or
    // 60 seconds pass first.
    bool waitFor(const QString &pattern);
    void interrupt();
    // Reads the terminal until the program ends; its exit status, -1 when it was killed or took
    // more than 60 seconds.
    int finish();
    // Everything shown on the terminal so far.
    const QByteArray &shown() const { return m_shown; }

private:
    // Reads what is there, waiting up to timeoutMs for it; false at the terminal's end.
    bool readSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_terminal = -1;
    QByteArray m_shown;
};

// Another program's hold on a catalog file: a connection of its own in a transaction begun so
// ("BEGIN IMMEDIATE" keeps other writers out, "BEGIN EXCLUSIVE" readers too), until release().
class CatalogHold final
{
public:
    CatalogHold(const QString &catalogPath, const QString &begin);
    ~CatalogHold();

    // Whether the transaction was begun.
    bool holding() const { return m_holding; }
    // Ends the transaction, undone; whether it ended.
    bool release();

private:
    QString m_connection;
    bool m_holding = false;
};
