#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class MessageBox;

// What a logging command has read so far.
struct ProgressCounts
{
    qint64 folders = 0; // the folders begun, the root among them
    qint64 files = 0;   // the diskette's files met
    qint64 entries = 0; // the archive entries read
    // What is being read: the catalog path of a folder ("A:\GAMES\") or of an archive whose
    // entries are read ("A:\GAMES\DOOM.ZIP").
    QString reading;
};

// Thrown out of the walk and the ZIP logger when the user cancelled. Every transaction guard it
// passes undoes its work, so the command leaves the catalog as it was; the command's routine
// catches it and tells the user so (showCancelled).
struct LoggingCancelled
{};

// The progress of one logging command. The walks and the ZIP logger count here what they read;
// report, when set, is told the counts as each folder and archive begins, after every filesBatch
// files, after every entriesBatch archive entries and after every readBatch bytes read from the
// medium's files, and answers whether to go on: false when the user cancelled, which throws
// LoggingCancelled. Without report the counts are only kept. A report must not throw: it is also
// called from inside the archive readers.
class LoggingProgress final
{
public:
    using Report = std::function<bool(const ProgressCounts &)>;
    static constexpr qint64 filesBatch = 50;
    static constexpr qint64 entriesBatch = 500;
    static constexpr qint64 readBatch = 64 * 1024;

    LoggingProgress() = default;
    explicit LoggingProgress(Report report)
        : m_report(std::move(report))
    {}

    // Starts the counts again, as a walk begins.
    void restart() { m_counts = {}; }
    void folderBegun(const QString &filePath);
    void fileRead();
    void archiveBegun(const QString &archivePath);
    void entryRead();

    // Asks the command to stop, from any thread or from a signal handler: it only sets a flag,
    // which copies of this progress share. The next count throws LoggingCancelled, and the next
    // block read from the medium fails, so a long read of an archive stops within a block.
    void requestCancel() noexcept { m_cancel->store(true, std::memory_order_relaxed); }
    // Throws LoggingCancelled once the command is cancelled: requestCancel was called, or report
    // answered false.
    void checkCancelled() const;
    // Counts bytes read from a file of the medium and answers whether to read on: false once the
    // command is cancelled. Never throws, as the archive readers call it from inside libarchive:
    // they fail their read instead, and their caller then calls checkCancelled.
    bool dataRead(qint64 bytes);

    const ProgressCounts &counts() const { return m_counts; }

private:
    void report();
    bool reportGoesOn();

    static_assert(std::atomic<bool>::is_always_lock_free, "requestCancel must be safe in a signal handler");
    Report m_report;
    ProgressCounts m_counts;
    qint64 m_unreportedBytes = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
};

// "3 folders, 1,204 files, 5,000 archive entries read" (the entries only when there are any).
QString progressText(const ProgressCounts &counts);

// Tells the user that the command was cancelled and the catalog is as it was.
void showCancelled(MessageBox &messages);
