/*
 * Writes messages, questions and progress to standard error, so standard output holds nothing from
 * here. show() tells a report from a question by its buttons: a report raises the flag that
 * takeReported() reads, a question goes to askOnTerminal() unless yes is assumed. Messages and
 * progress share one stream.
 */
#include "cli/climessages.h"

#include <QTextStream>

#include <cstdio>

#include <unistd.h>

namespace {

QTextStream &standardError()
{
    static QTextStream stream(stderr);
    return stream;
}

bool isQuestion(int code)
{
    // The low three bits are the button set; masking drops the rest, so Exclamation | OkCancel
    // still counts as OkCancel.
    const int buttons = code & 7;
    return buttons == MessageBox::YesNo || buttons == MessageBox::OkCancel;
}

} // namespace

CliMessages::CliMessages(bool assumeYes)
    : m_assumeYes(assumeYes)
{}

MessageBox::Answer CliMessages::show(const QString &text, int code, const QString & /*title*/)
{
    const bool yesNo = (code & 7) == YesNo;
    if (!isQuestion(code)) {
        m_reported = true;
        QTextStream &err = standardError();
        err << m_prefix << text << '\n';
        if (isCatalogBusy(text)) {
            // The catalog's own refusal at opening names it already.
            if (text.contains(QLatin1String("in use by another program"))) {
                err << m_prefix << "Try again when it is done.\n";
            } else {
                err << m_prefix << "The catalog " << m_catalogPath
                    << " is in use by another program; try again when it is done.\n";
            }
        }
        err.flush();
        return Ok;
    }
    const bool agreed = m_assumeYes || askOnTerminal(m_prefix + text);
    if (agreed) {
        return yesNo ? Yes : Ok;
    }
    return yesNo ? No : Cancel;
}

bool CliMessages::takeReported()
{
    // Reading resets the flag, so a second call with no report in between gives false.
    const bool reported = m_reported;
    m_reported = false;
    return reported;
}

bool isCatalogBusy(const QString &engineText)
{
    return engineText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool askOnTerminal(const QString &question)
{
    if (!isatty(STDIN_FILENO)) {
        return false;
    }
    QTextStream &err = standardError();
    err << question << " [y/N] ";
    err.flush();
    QTextStream in(stdin);
    // End of input gives a null line, which counts as no.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

ProgressLine::ProgressLine()
    : m_terminal(isatty(STDERR_FILENO) != 0)
{}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const QString &text)
{
    if (!m_terminal) {
        return;
    }
    QTextStream &err = standardError();
    // The carriage return and ESC[K erase the old line first, so a shorter text leaves no tail of
    // a longer one.
    err << "\r\033[K" << text;
    err.flush();
    m_shown = true;
}

void ProgressLine::clear()
{
    // m_shown is set only on a terminal, so a redirected standard error gets no escape codes.
    if (!m_shown) {
        return;
    }
    QTextStream &err = standardError();
    err << "\r\033[K";
    err.flush();
    m_shown = false;
}
