#pragma once

// The large catalog the benchmarks read: files F0000000.TXT... on disks of 1,000 files, every
// 100th file an archive F...ZIP; entries e0000000.dat... in archives of 100 entries, as many
// entries as files. One file and one entry in 1,000 is named GAMEnnnn.EXE (gamennnn.exe for an
// entry). One note in 50, among files and entries alike, speaks of a game: "a fine Game 12345" for
// a file, "the GAME 12345" for an entry, one in 1,000 of them with that number; the others read
// "notes 12345" or "data 12345" with the row's own number. Time stamps are real, a minute apart for files and 90
// seconds for entries.
//
// With duplicateEvery, on every second disk every duplicateEvery-th file and entry repeats the
// one a disk before it, its name in small letters and its size the same, so each such pair is a
// duplicate across disks.
//
// The rows go in as a disk's walk adds them, in one batch the search index takes in at its end,
// through the engine's own statements with the texts made in plain buffers: a million rows of
// each kind in well under a minute.

#include "catalog/catalog.h"
#include "catalog/enginehandle.h"
#include "catalog/searchindex.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace BenchCatalog {

constexpr int filesPerDisk = 1000;
constexpr int entriesPerArchive = 100;

// The number a note of a game gives: one game note in 1,000 says 12345.
inline int gameNumber(int row)
{
    return 12000 + (row / 50) % 1000;
}

// One statement of the engine's; a text is bound as its buffer holds it until the statement runs.
class Insert
{
public:
    Insert(sqlite3 *connection, const char *sql)
        : m_connection(connection)
    {
        check(sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr));
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    void bind(int column, qint64 value) { check(sqlite3_bind_int64(m_statement, column, value)); }
    void bind(int column, const char *text) { check(sqlite3_bind_text(m_statement, column, text, -1, SQLITE_STATIC)); }
    // Runs it; the new row's identity.
    qint64 run()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE) {
            qFatal("bench catalog: %s", sqlite3_errmsg(m_connection));
        }
        sqlite3_reset(m_statement);
        return sqlite3_last_insert_rowid(m_connection);
    }

private:
    void check(int result) const
    {
        if (result != SQLITE_OK) {
            qFatal("bench catalog: %s", sqlite3_errmsg(m_connection));
        }
    }

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
};

// The local time seconds after the epoch, in the format given to strftime.
inline void formatLocal(char (&buffer)[32], qint64 seconds, const char *format)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    std::strftime(buffer, sizeof buffer, format, &local);
}

inline void toLower(char *text)
{
    for (; *text; ++text) {
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
    }
}

} // namespace BenchCatalog

inline void makeBenchCatalog(const QString &path, int files, int duplicateEvery = 0)
{
    using namespace BenchCatalog;
    // The row a row repeats: itself, or the one a disk before on every second disk.
    const auto source = [&](int i) {
        const bool repeats = duplicateEvery > 0 && i % duplicateEvery == 0 && (i / filesPerDisk) % 2 == 1;
        return repeats ? i - filesPerDisk : i;
    };
    const auto sizeOf = [](int i) { return (qint64(i) * 7919) % 1000003; };
    const qint64 start = QDateTime(QDate(1994, 3, 1), QTime(9, 0)).toSecsSinceEpoch();

    auto catalog = Catalog::create(path);
    SearchIndex::InsertBatch batch(*catalog);
    sqlite3 *connection = engineOf(*catalog);
    Insert disk(connection, "INSERT INTO DISKS (DiskName) VALUES (?)");
    Insert file(connection, "INSERT INTO Files (ID, FileName, FilePath, FileSize, TimeStamp, ZipInfo, FileDesc) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    Insert entry(connection, "INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemUncompressed, "
                             "ItemComments) VALUES (?, ?, ?, ?, ?, ?)");
    char diskName[32];
    char name[32];
    char stamp[32];
    char time[32];
    char note[32];
    file.bind(3, "A:\\");
    std::vector<qint64> archives;
    qint64 diskId = 0;
    for (int i = 0; i < files; ++i) {
        if (i % filesPerDisk == 0) {
            std::snprintf(diskName, sizeof diskName, "Disk %d", i / filesPerDisk);
            disk.bind(1, diskName);
            diskId = disk.run();
        }
        const bool archive = i % entriesPerArchive == 0;
        const int from = archive ? i : source(i);
        if (i % 1000 == 7) {
            std::snprintf(name, sizeof name, "GAME%d.EXE", i / 1000);
        } else {
            std::snprintf(name, sizeof name, "F%07d.%s", from, archive ? "ZIP" : "TXT");
            if (from != i) {
                toLower(name);
            }
        }
        formatLocal(stamp, start + i * 60LL, "%Y-%m-%d %H:%M:%S");
        if (i % 50 == 0) {
            std::snprintf(note, sizeof note, "a fine Game %d", gameNumber(i));
        } else {
            std::snprintf(note, sizeof note, "notes %d", i);
        }
        file.bind(1, diskId);
        file.bind(2, name);
        file.bind(4, sizeOf(from));
        file.bind(5, stamp);
        file.bind(6, archive ? 1 : 0);
        file.bind(7, note);
        const qint64 fileId = file.run();
        if (archive) {
            archives.push_back(fileId);
        }
    }
    for (int i = 0; i < files; ++i) {
        const int from = source(i);
        if (i % 1000 == 3) {
            std::snprintf(name, sizeof name, "game%d.exe", i / 1000);
        } else {
            std::snprintf(name, sizeof name, "e%07d.dat", from);
            if (from != i) {
                toLower(name);
            }
        }
        formatLocal(stamp, start + i * 90LL, "%m-%d-%y");
        formatLocal(time, start + i * 90LL, "%H:%M");
        if (i % 50 == 1) {
            std::snprintf(note, sizeof note, "the GAME %d", gameNumber(i));
        } else {
            std::snprintf(note, sizeof note, "data %d", i);
        }
        entry.bind(1, archives.at((i / entriesPerArchive) % archives.size()));
        entry.bind(2, name);
        entry.bind(3, stamp);
        entry.bind(4, time);
        entry.bind(5, sizeOf(from));
        entry.bind(6, note);
        entry.run();
    }
    batch.commit();
}
