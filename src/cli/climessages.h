#pragma once

#include "platform/messagebox.h"

#include <QString>

// The message boxes of voldex-cli: every text goes to standard error, one box after another. A
// question is answered Yes (OK) with --yes; otherwise it is asked on the terminal when standard
// input is one, and answered No (Cancel) when it is not.
class CliMessages final : public MessageBox
{
public:
    explicit CliMessages(bool assumeYes);

    Answer show(const QString &text, int code, const QString &title) override;

    // Put in front of every text shown from now on ("games.img: "), so each line tells what it is
    // about; empty for none.
    void setPrefix(const QString &prefix) { m_prefix = prefix; }
    // The catalog the command works on, which a text saying it is held by another program names.
    void setCatalogPath(const QString &path) { m_catalogPath = path; }
    // Whether a box without a question was shown since the last call: the command met a failure.
    bool takeReported();

private:
    bool m_assumeYes;
    bool m_reported = false;
    QString m_prefix;
    QString m_catalogPath;
};

// Whether the engine's text says another connection holds a lock on the catalog.
bool isCatalogBusy(const QString &engineText);

// Asks the question on the terminal and reads the answer: true for "y" or "yes" in any case.
// False without asking when standard input is not a terminal.
bool askOnTerminal(const QString &question);

// The line on standard error that shows what a long command is doing; written only while
// standard error is a terminal, and cleared again by clear() or when the object goes.
class ProgressLine final
{
    Q_DISABLE_COPY_MOVE(ProgressLine)

public:
    ProgressLine();
    ~ProgressLine();

    void show(const QString &text);
    void clear();

private:
    bool m_terminal;
    bool m_shown = false;
};
