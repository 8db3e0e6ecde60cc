/*
 * Counts what a logging command reads and lets the user stop it at the same points. Folders, files
 * and entries are counted before the callback is told, so it sees the new numbers. A refusal by
 * the callback and a call of requestCancel end in one shared flag, which the counting methods turn
 * into an exception and dataRead into a false answer.
 */
#include "logging/loggingprogress.h"

#include "platform/countformat.h"
#include "platform/messagebox.h"

void LoggingProgress::folderBegun(const QString &filePath)
{
    ++m_counts.folders;
    m_counts.reading = filePath;
    report();
}

void LoggingProgress::fileRead()
{
    checkCancelled();
    if (++m_counts.files % filesBatch == 0) {
        report();
    }
}

void LoggingProgress::archiveBegun(const QString &archivePath)
{
    m_counts.reading = archivePath;
    report();
}

void LoggingProgress::entryRead()
{
    checkCancelled();
    if (++m_counts.entries % entriesBatch == 0) {
        report();
    }
}

void LoggingProgress::checkCancelled() const
{
    if (m_cancel->load(std::memory_order_relaxed)) {
        throw LoggingCancelled{};
    }
}

bool LoggingProgress::dataRead(qint64 bytes)
{
    m_unreportedBytes += bytes;
    if (m_unreportedBytes >= readBatch) {
        // The excess over a batch is dropped, not carried over: one read of 200 KB gives one
        // report, not three.
        m_unreportedBytes = 0;
        if (!reportGoesOn()) {
            requestCancel();
        }
    }
    return !m_cancel->load(std::memory_order_relaxed);
}

void LoggingProgress::report()
{
    checkCancelled();
    if (!reportGoesOn()) {
        // The flag is set before the throw, so copies of this progress and later reads stop too.
        requestCancel();
        throw LoggingCancelled{};
    }
}

bool LoggingProgress::reportGoesOn()
{
    // Calling an empty std::function would throw, so a missing callback counts as a yes.
    return !m_report || m_report(m_counts);
}

QString progressText(const ProgressCounts &counts)
{
    QString text =
        QStringLiteral("%1 %2, %3 %4")
            .arg(formatCount(counts.folders),
                 counts.folders == 1 ? QStringLiteral("folder") : QStringLiteral("folders"))
            .arg(formatCount(counts.files), counts.files == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (counts.entries > 0) {
        text += QStringLiteral(", %1 %2").arg(formatCount(counts.entries), counts.entries == 1
                                                                               ? QStringLiteral("archive entry")
                                                                               : QStringLiteral("archive entries"));
    }
    return text + QStringLiteral(" read");
}

void showCancelled(MessageBox &messages)
{
    messages.show(QStringLiteral("Cancelled: nothing was changed."), MessageBox::Information, programTitle());
}
