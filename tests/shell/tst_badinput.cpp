// What the program makes of damaged and hostile input, one table row each: what it says, what it
// records and what it leaves alone. Three kinds of input, each met the way a user meets it: files in
// the home folder at start-up, a diskette added with its archives, an archive whose entries are
// logged.

#include "archives/archivenames.h"
#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "media/foldermedium.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/failingfolder.h"
#include "support/rarfixture.h"
#include "support/readonlypath.h"
#include "support/standins.h"
#include "support/zipfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// One row's input. The table fills the fields by position, so their order matters: a row that sets
// unreadableFolder but needs no hold passes {} in between. Qt Test copies the value out of the
// table, so every field has to be copyable.
struct BadInput
{
    enum Kind {
        // The fixture writes into the home folder; the program starts there.
        AtStartUp,
        // The fixture fills the diskette's folder; it is added with ZIP logging on.
        OnDiskette,
        // The fixture writes an archive, ARC.ZIP or one of another format; its entries are logged.
        Archive,
    };
    Kind kind;
    // Gets a folder that badInput() has already created. A fixture that cannot be built ends the
    // run with qFatal in the helpers that check for it, rather than letting the program meet the
    // wrong input.
    std::function<void(const QString &folder)> make;
    // What stays in force while the program meets the input (a lock, a read-only mark), made once
    // the fixture is there and dropped before the folder is removed.
    std::function<std::shared_ptr<void>(const QString &folder)> hold = {};
    // OnDiskette: a first-level folder the medium cannot list, as one without read permission
    // (permission bits do not stop root, so the medium fails it).
    std::optional<QString> unreadableFolder = {};
};

// Answers every box with OK and keeps its text.
class RecordingMessageBox final : public MessageBox
{
public:
    // Returns at once, so no test waits for a user. The title goes in front of the text, which
    // gives the "Voldex: ..." and "Error: ..." forms seen in the table.
    Answer show(const QString &text, int, const QString &title) override
    {
        shown.append(title + QStringLiteral(": ") + text);
        return Ok;
    }
    QStringList shown;
};

// What a medium's files gave: all bytes, and those that lay before `dataEnd`.
struct ReadCount
{
    // A position in the file, itself not included. It has to be set before anything is read, and
    // it may be negative, in which case no byte counts as lying before it.
    qint64 dataEnd = 0;
    // Bytes read twice are counted twice, so this can exceed the file's size.
    qint64 all = 0;
    qint64 beforeDataEnd = 0;
};

// A medium that counts the bytes read from its files.
class CountingMedium final : public Medium
{
public:
    // Only a reference to the count is kept, here and in each opened file, so the ReadCount must
    // outlive the medium and its files.
    CountingMedium(const QString &root, ReadCount &count)
        : m_folder(root)
        , m_count(count)
    {}
    QList<MediumEntry> list(const QString &folder) override { return m_folder.list(folder); }
    std::unique_ptr<QIODevice> open(const QString &path) override
    {
        class Counted final : public QIODevice
        {
        public:
            Counted(std::unique_ptr<QIODevice> inner, ReadCount &count)
                : m_inner(std::move(inner))
                , m_count(count)
            {
                // Without Unbuffered, QIODevice would read ahead in blocks of its own, and the
                // count would include bytes the caller never asked for.
                QIODevice::open(ReadOnly | Unbuffered);
            }
            bool isSequential() const override { return false; }
            qint64 size() const override { return m_inner->size(); }
            // Both positions have to move together: QIODevice keeps the wrapper's, while
            // readData() reads from wherever the inner device stands.
            bool seek(qint64 position) override { return QIODevice::seek(position) && m_inner->seek(position); }

        protected:
            qint64 readData(char *data, qint64 maximum) override
            {
                // Taken before the read, which moves the position on.
                const qint64 from = m_inner->pos();
                const qint64 read = m_inner->read(data, maximum);
                if (read > 0) {
                    m_count.all += read;
                    // Counts the part of this read that lies before dataEnd. With dataEnd 100, a
                    // read of 30 bytes from 90 adds 10, one from 10 adds all 30, and one from 120
                    // gives -20, which is raised to 0.
                    m_count.beforeDataEnd += qBound<qint64>(0, m_count.dataEnd - from, read);
                }
                return read;
            }
            qint64 writeData(const char *, qint64) override { return -1; }

        private:
            std::unique_ptr<QIODevice> m_inner;
            ReadCount &m_count;
        };
        return std::make_unique<Counted>(m_folder.open(path), m_count);
    }

private:
    FolderMedium m_folder;
    ReadCount &m_count;
};

// Every file of the folder with its hash, so a test sees whether any was written.
QStringList filesAndHashes(const QString &folder)
{
    QStringList lines;
    // QDir::System brings in what is not a regular file, such as a FIFO or a broken link. Folders
    // are neither listed nor entered, so a folder named like the catalog yields no line.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
        QFile file(info.filePath());
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Opening a FIFO for reading would wait for a writer, so only regular files are opened.
        // Anything else, or a file that cannot be read, gets the hash of no bytes and still
        // appears by name.
        if (info.isFile() && file.open(QIODevice::ReadOnly)) {
            hash.addData(&file);
        }
        lines.append(info.fileName() + QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex()));
    }
    return lines;
}

// A name as the table shows it: control characters and bytes beyond ASCII as escapes.
QString readable(const QString &name)
{
    QString text;
    for (const QChar c : name) {
        // At least two hex digits, more where the character needs them: U+00E9 becomes \xe9 and
        // U+263A becomes \x263a. A backslash is printable and stays as it is, so a path separator
        // can stand right before an escape.
        text += c.unicode() < 0x20 || c.unicode() > 0x7e
                    ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                    : QString(c);
    }
    return text;
}

// Gives an empty string when no box was shown, which joined() then leaves out. Two boxes read "box
// Title: text; box Title: text".
QString boxes(const RecordingMessageBox &messages)
{
    return messages.shown.isEmpty() ? QString()
                                    : QStringLiteral("box ") + messages.shown.join(QStringLiteral("; box "));
}

// Drops empty parts first, so a result without boxes carries no trailing separator.
QString joined(const QStringList &parts)
{
    QStringList nonEmpty = parts;
    nonEmpty.removeAll(QString());
    return nonEmpty.join(QStringLiteral(" | "));
}

// --- Archives ---

QByteArray twoEntries()
{
    // One entry with method 0 and one with method 8, of 5 and 2 bytes: the sizes the table expects
    // wherever the directory can still be read.
    return craftZip({{"DOCS/README.TXT", "hello", 0}, {"B.TXT", "bb", 8}});
}

// The archive with the little-endian field of the given width at offset from the last signature
// set to value.
QByteArray patched(const QByteArray &archive, const char *signature, int offset, quint32 value, int width = 4)
{
    QByteArray bytes = archive;
    // The signature must occur in the archive. Taking the last one means that for a central header
    // the last entry's is changed, B.TXT in twoEntries(). The explicit length 4 keeps the
    // signature from depending on a terminating zero.
    const qsizetype at = bytes.lastIndexOf(QByteArray(signature, 4)) + offset;
    for (int i = 0; i < width; ++i) {
        // Lowest byte first: 9 with width 2 is written as 09 00, and 0x7fffffff with width 4 as ff
        // ff ff 7f. Bytes beyond the width are left alone.
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
    }
    return bytes;
}

// The archive with its end record's counts, size and offset moved into ZIP64 records, the
// end record keeping only the marks that send a reader there; entries counts the archive's
// entries (the end record of craftZip holds them modulo 65,536).
QByteArray asZip64(const QByteArray &archive, qint64 entries)
{
    const qsizetype end = archive.lastIndexOf("PK\x05\x06");
    // In the end record, the directory's size stands at offset 12 and its start at 16. Both are
    // read before the copy of that record is overwritten below.
    const quint32 size = qFromLittleEndian<quint32>(archive.constData() + end + 12);
    const quint32 offset = qFromLittleEndian<quint32>(archive.constData() + end + 16);
    QByteArray record("PK\x06\x06", 4);
    // The argument's type decides how many bytes are written, so each call names its type:
    // quint16(45) adds two bytes, quint64(44) adds eight. Leaving out a cast would shift every
    // field after it.
    const auto append = [&record](auto value) {
        value = qToLittleEndian(value);
        record.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    // The fields that follow take 2 + 2 + 4 + 4 + 4 * 8 = 44 bytes; the signature and this field
    // itself are not counted.
    append(quint64(44)); // the record's size after this field
    append(quint16(45));
    append(quint16(45));
    append(quint32(0));
    append(quint32(0));
    // The count is written twice, once for this disk and once for the whole archive, which are the
    // same as there is one disk.
    append(quint64(entries));
    append(quint64(entries));
    append(quint64(size));
    append(quint64(offset));
    // The locator, 20 bytes long, tells a reader where the ZIP64 end record is. It has to stand
    // directly before the ordinary end record, because that is where readers look for it.
    record.append("PK\x06\x07", 4);
    append(quint32(0));
    // The new record is inserted where the old end record began, so that old position is its
    // start.
    append(quint64(end)); // where the ZIP64 end record starts
    append(quint32(1));
    QByteArray endRecord = archive.mid(end);
    // All bits set is the mark that the real value is in the ZIP64 record: 0xFFFF for the two
    // 16-bit counts, 0xFFFFFFFF for the 32-bit size and offset.
    endRecord = patched(patched(endRecord, "PK\x05\x06", 8, 0xFFFF, 2), "PK\x05\x06", 10, 0xFFFF, 2);
    endRecord = patched(patched(endRecord, "PK\x05\x06", 12, 0xFFFFFFFF), "PK\x05\x06", 16, 0xFFFFFFFF);
    return archive.left(end) + record + endRecord;
}

// Nothing is really encrypted: the 24 letters only stand where the data would be, and the flag
// alone makes the entry count as encrypted. The flags sit at offset 6 in the local header and at 8
// in the central one, which has one more 2-byte field before them.
QByteArray encrypted()
{
    // Bit 0 of the general purpose flags, in the local and the central header.
    return patched(patched(craftZip({{"SECRET.TXT", QByteArray(24, 'e'), 8}}), "PK\x03\x04", 6, 1, 2), "PK\x01\x02", 8,
                   1, 2);
}

QByteArray manyEntries(int count)
{
    QList<CraftedEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Six digits make every name the same length and distinct: E000000, E000001 and so on. The
        // entries hold no data, so the archive is nearly all headers.
        entries.append({"E" + QByteArray::number(i).rightJustified(6, '0'), {}, 0});
    }
    // The count is passed on separately because the end record cannot hold it: 65,537 modulo
    // 65,536 would read as 1.
    return asZip64(craftZip(entries), count);
}

// 50 MB of zeros, deflated, and an entry that claims close to 4 GB.
QByteArray bomb()
{
    // 50 * 1,048,576 = 52,428,800, the size the table expects for bomb.bin.
    constexpr qsizetype zeros = 50 << 20;
    const QByteArray zlib = qCompress(QByteArray(zeros, 0), 9);
    // qCompress() puts a 4-byte length before a zlib stream, which itself has a 2-byte header and
    // a 4-byte checksum at its end. ZIP's method 8 holds the bare deflate data, so those 10 bytes
    // go.
    const QByteArray deflated = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4); // no length, header and check
    // The second claim, 4,294,967,294, is the largest a 32-bit size can state, as 0xFFFFFFFF is
    // the ZIP64 mark. It would turn negative if it were kept in a signed 32-bit number on the way
    // to the catalog.
    return craftZip({{"BOMB.BIN", deflated, 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), zeros},
                     {"CLAIMS.BIN", deflated, 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), 0xFFFFFFFE}});
}

std::function<void(const QString &)> archive(const QByteArray &bytes, const QString &name = QStringLiteral("ARC.ZIP"))
{
    return [bytes, name](const QString &folder) { writeMediumFile(folder + QLatin1Char('/') + name, bytes); };
}

// An archive made by a tool in the folder, of files the command writes first: a shell command.
std::function<void(const QString &)> madeBy(const QString &command)
{
    return [command](const QString &folder) {
        if (!shellIn(folder, command)) {
            qFatal("cannot make the archive: %s", qPrintable(command));
        }
    };
}

// A RAR 4 archive of a stored file, one of its headers claiming close to 2^63 bytes of packed
// data: the file's own (type 0x74) or a service header's before it (0x7A, as a comment's).
QByteArray rarClaiming(quint8 type)
{
    Rar4File huge{type == 0x74 ? "HUGE.TXT" : "CMT", "huge"};
    huge.type = type;
    huge.claimedPacked = 0x7FFFFFFFFFFFFFF0;
    return rar4ArchiveOf({rar4FileBlock(huge), rar4FileBlock({"B.TXT", "bb"})});
}

// --- Settings ---

std::function<void(const QString &)> settings(const QByteArray &bytes)
{
    return [bytes](const QString &folder) { writeMediumFile(folder + QStringLiteral("/voldex.ini"), bytes); };
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so the expected message cannot change from
    // one run to the next.
    QRandomGenerator random(11);
    // Fills whole 32-bit words, so size has to be a multiple of 4; the remaining bytes would
    // otherwise stay uninitialized. The callers pass 4096 and 8192.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray hugeSettings()
{
    QByteArray bytes("[Paths]\nFileManager=xfm\n");
    // Each line is 7 + 1000 + 1 = 1008 bytes, and 51,200 of them make 51,609,600. With the 24
    // bytes of the first two lines that is 51,609,624, the number in the expected message.
    bytes += QByteArray("Filler=" + QByteArray(1000, 'f') + '\n').repeated(50 * 1024);
    return bytes;
}

// --- Catalogs ---

QString catalogIn(const QString &folder)
{
    return folder + QStringLiteral("/voldex.mdb");
}

std::function<void(const QString &)> catalogBytes(const QByteArray &bytes)
{
    return [bytes](const QString &folder) { writeMediumFile(catalogIn(folder), bytes); };
}

// A catalog with a disk and a file, its notes, then the change the function makes to it.
std::function<void(const QString &)> catalog(const std::function<void(const QString &path)> &change = {})
{
    return [change](const QString &folder) {
        {
            // The block closes the catalog before the change is made, so truncating the file or
            // altering it through another connection does not meet an open one.
            const std::unique_ptr<Catalog> made = Catalog::create(catalogIn(folder));
            const qint64 disk = made->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {"disk note"}});
            made->addFile({0, disk, QStringLiteral("A.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {"note"}});
        }
        if (change) {
            change(catalogIn(folder));
        }
    };
}

void runOn(const QString &path, const QString &statement)
{
    const QString connection = QStringLiteral("fixture");
    {
        // The database and query objects live in an inner block because removeDatabase() requires
        // that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // SQLite creates the file if it is not there, which the row for another program's database
        // relies on.
        if (!db.open() || !query.exec(statement)) {
            qFatal("cannot change %s", qPrintable(path));
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

void truncateHalf(const QString &path)
{
    QFile file(path);
    if (!file.resize(file.size() / 2)) {
        qFatal("cannot truncate %s", qPrintable(path));
    }
}

// Another program's connection holding the catalog's write lock.
class CatalogLock final
{
public:
    explicit CatalogLock(const QString &path)
    {
        // The connection stays registered under its name after the constructor returns, and the
        // open transaction keeps the lock. Nothing is committed, so the catalog's content does not
        // change.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            qFatal("cannot lock %s", qPrintable(path));
        }
    }
    ~CatalogLock()
    {
        // Closing ends the transaction and with it the lock. The temporary object is gone at the
        // end of this statement, so the connection is unused when it is removed.
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }

private:
    // A fixed connection name, so only one CatalogLock can exist at a time.
    const QString name = QStringLiteral("holder");
};

// --- Diskettes ---

void symlinkLoop(const QString &folder)
{
    writeMediumFile(folder + QStringLiteral("/A.TXT"), "a");
    const QByteArray base = QFile::encodeName(folder);
    // Each link names the other relative to its own folder, so following either never ends and the
    // system reports ELOOP. A.TXT beside them shows that the rest is still recorded.
    if (::symlink("L2", QByteArray(base + "/L1").constData()) != 0 ||
        ::symlink("L1", QByteArray(base + "/L2").constData()) != 0) {
        qFatal("cannot make the links in %s", qPrintable(folder));
    }
}

void badByteNames(const QString &folder)
{
    const QByteArray base = QFile::encodeName(folder);
    // The names are given as bytes, because a QString could not carry them unchanged: 0xff and
    // 0xfe never occur in UTF-8, and 0xe9 needs following bytes that the slash is not. Each hex
    // escape ends at a dot or slash, which are not hex digits.
    writeNativeFile(base + "/\xff.TXT", "ff");
    writeNativeFile(base + "/\xfe.TXT", "fe, longer");
    writeNativeFile(base + "/D\xe9/IN.TXT", "in");
}

void unreadableFolder(const QString &folder)
{
    writeMediumFile(folder + QStringLiteral("/A.TXT"), "a");
    // The folder is an ordinary one on disk; it is the medium made in addDiskette() that refuses
    // to list it.
    writeMediumFile(folder + QStringLiteral("/SHUT/IN.TXT"), "in");
}

void makeFifo(const QString &path)
{
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        qFatal("cannot make the FIFO %s", qPrintable(path));
    }
}

void fifos(const QString &folder)
{
    writeMediumFile(folder + QStringLiteral("/B.TXT"), "b");
    writeMediumFile(folder + QStringLiteral("/D/A.TXT"), "a");
    makeFifo(folder + QStringLiteral("/PIPE"));
    makeFifo(folder + QStringLiteral("/PIPE.ZIP"));
    makeFifo(folder + QStringLiteral("/D/PIPE.TXT"));
    // The side files the add reads by name, not from the listing: opened, they would wait for ever.
    makeFifo(folder + QStringLiteral("/DESCRIPT.ION"));
    makeFifo(folder + QStringLiteral("/FILE_ID.DIZ"));
    makeFifo(folder + QStringLiteral("/D/descript.ion"));
}

void manyFiles(const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < 100000; ++i) {
        // Opening for writing is enough to create the empty file, and the destructor closes it in
        // each round, so the number of open files stays at one.
        QFile file(folder + QStringLiteral("/F%1.TXT").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
    }
}

} // namespace

// Stands outside the namespace because the macro specializes a Qt template, which has to happen at
// global scope. The table's column of this type needs it.
Q_DECLARE_METATYPE(BadInput)

class TestBadInput final : public QObject
{
    Q_OBJECT

private:
    // Starts the program in the home folder; the files there must come through unchanged.
    QString startUp(const QString &home)
    {
        const QStringList filesBefore = filesAndHashes(home);
        StandIns standIns;
        RecordingMessageBox messages;
        Services services = replacing(standIns.services, messages);
        QString started;
        {
            // The block ends the session and its main window before the files are hashed again, so
            // anything written on the way out is noticed as well.
            Session session(home, services);
            const std::unique_ptr<Main> main = StartProgram(session);
            // A null result means the program declined to start. "Defaults" here means two things:
            // the catalog lies in the home folder and sounds are off; any other values are spelled
            // out in the outcome.
            started =
                !main ? QStringLiteral("refused")
                : session.settings.CatalogPath == home + QStringLiteral("/voldex.mdb") && session.settings.SoundsOn == 0
                    ? QStringLiteral("started with defaults")
                    : QStringLiteral("started, catalog %1, sounds %2")
                          .arg(session.settings.CatalogPath)
                          .arg(session.settings.SoundsOn);
        }
        // A catalog made at start-up is new; one that was there must come through unchanged too.
        const auto made = [&filesBefore](const QString &line) {
            // True only for a catalog line when there was none before. The space after the name
            // keeps out files that merely begin alike, such as a journal beside the catalog, which
            // then count as a change.
            return line.startsWith(QLatin1String("voldex.mdb ")) &&
                   std::none_of(filesBefore.cbegin(), filesBefore.cend(),
                                [](const QString &before) { return before.startsWith(QLatin1String("voldex.mdb ")); });
        };
        QStringList filesAfter = filesAndHashes(home);
        // Items are removed from copies, because the lambda looks into filesBefore while it runs.
        filesAfter.removeIf(made);
        QStringList expected = filesBefore;
        expected.removeIf(made);
        if (filesAfter != expected) {
            return QStringLiteral("files changed: ") + filesAfter.join(QStringLiteral(", "));
        }
        // Messages name the files by their paths, which lie in a temporary folder.
        return joined({started, boxes(messages)}).replace(home, QStringLiteral("<home>"));
    }

    // Adds the folder as a diskette with ZIP logging on.
    QString addDiskette(const QString &folder, const QString &catalogPath, const std::optional<QString> &unreadable)
    {
        const std::unique_ptr<Catalog> catalog = Catalog::create(catalogPath);
        ScriptedDrives drives;
        drives.insert(1, folder);
        if (unreadable) {
            // The lambda captures by reference, which holds because the drives are used only until
            // this function returns.
            drives.drive(1).openMedium = [&] { return std::make_unique<FailingFolder>(folder, unreadable); };
        }
        RecordingMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("bad"), true);
        if (!added) {
            return joined({QStringLiteral("not added"), boxes(messages)});
        }
        const QList<FileRecord> files = catalog->files(added->ID, FileOrder::Natural);
        QStringList names;
        for (const FileRecord &file : files) {
            names.append(readable(file.FilePath + file.FileName));
        }
        // Sorted after escaping, so the outcome does not depend on the order in which the folder
        // was listed.
        names.sort();
        // Names are shown for up to three files; beyond that the count has to do, as for the
        // 100,000 files.
        return joined({QStringLiteral("%1 files").arg(files.size()) +
                           (files.size() <= 3 ? QStringLiteral(": ") + names.join(QStringLiteral(", ")) : QString()),
                       boxes(messages)});
    }

    // Logs the entries of the archive the fixture wrote (the folder's one archive); nothing but a
    // ZIP's directory may be read of a ZIP, and nothing written.
    QString logArchive(const QString &folder, const QString &catalogPath)
    {
        const std::unique_ptr<Catalog> catalog = Catalog::create(catalogPath);
        const qint64 disk = catalog->addDisk({0, QStringLiteral("zips"), {}, {}, 0, {}});
        QStringList archives = QDir(folder).entryList(QDir::Files);
        archives.removeIf([](const QString &name) { return !isArchiveName(name); });
        if (archives.size() != 1) {
            return QStringLiteral("the fixture made the archives ") + archives.join(QStringLiteral(", "));
        }
        const QString name = archives.at(0);
        const qint64 fileId = catalog->addFile({0, disk, name, QStringLiteral("A:\\"), 1, {}, true, false, {}});
        const QStringList filesBefore = filesAndHashes(folder);
        QFile file(folder + QLatin1Char('/') + name);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A ZIP's entries' data lie before the directory and before the last bytes, where the end
        // record (and a ZIP64 locator before it) is looked for behind a comment of up to 64 KB: a
        // reader of the directory alone never reads them. Other formats' headers lie among their
        // data.
        constexpr qint64 endRecordWindow = 0x10000 + 22 + 20;
        const qsizetype directory = bytes.indexOf("PK\x01\x02");
        ReadCount count;
        count.dataEnd = archiveFormatOfName(name) != ArchiveFormat::Zip
                            ? 0
                            : qMin(directory < 0 ? bytes.size() : directory, bytes.size() - endRecordWindow);
        ScriptedDrives drives;
        drives.insert(1, folder);
        drives.drive(1).openMedium = [&] { return std::make_unique<CountingMedium>(folder, count); };
        RecordingMessageBox messages;
        const bool logged = LogZipEntries(*catalog, drives, messages, QStringLiteral("A:\\"), name, fileId);

        if (filesAndHashes(folder) != filesBefore) {
            return QStringLiteral("the medium changed");
        }
        if (count.beforeDataEnd > 0 || count.all > 4 * bytes.size()) {
            return QStringLiteral("read %1 bytes of an archive of %2, %3 of its data")
                .arg(count.all)
                .arg(bytes.size())
                .arg(count.beforeDataEnd);
        }
        const QList<ZipEntryRecord> rows = ZipEntryRows(*catalog).ofArchive(fileId);
        const bool flagged = catalog->filesWithIds({fileId}).value(0).ZipInfo;
        if (logged != flagged || logged == rows.isEmpty()) {
            return QStringLiteral("logged %1, flag %2, %3 rows").arg(logged).arg(flagged).arg(rows.size());
        }
        QStringList entries;
        for (const ZipEntryRecord &row : rows) {
            entries.append(readable(row.ItemFileName) + QLatin1Char(' ') + QString::number(row.ItemUncompressed));
        }
        const QString recorded = rows.isEmpty()     ? QStringLiteral("nothing recorded")
                                 : rows.size() <= 3 ? QStringLiteral("recorded ") + entries.join(QStringLiteral(", "))
                                                    : QStringLiteral("recorded %1 entries").arg(rows.size());
        return joined({recorded, boxes(messages)});
    }

private Q_SLOTS:
    void badInput_data()
    {
        QTest::addColumn<BadInput>("input");
        QTest::addColumn<QString>("outcome");
        using K = BadInput;
        const QByteArray good = twoEntries();
        const auto skipped = [](const QString &entries) -> QString {
            return QStringLiteral(
                       "1 files: A:\\A.TXT | box Voldex: These entries of the diskette could not be read and "
                       "were skipped:\n\n") +
                   entries + QStringLiteral("\n\nEverything else was recorded.");
        };
        const QString corrupt = QStringLiteral("nothing recorded | box Error: ZIP file corrupt!");

        QTest::newRow("archive: sound") << K{K::Archive, archive(good)} << "recorded readme.txt 5, b.txt 2";
        QTest::newRow("archive: truncated in its data")
            << K{K::Archive, archive(good.left(good.size() / 2))} << "nothing recorded | box Error: Not a ZIP file!";
        QTest::newRow("archive: truncated in its directory")
            << K{K::Archive, archive(good.left(good.indexOf("PK\x01\x02") + 30) + good.mid(good.indexOf("PK\x05\x06")))}
            << corrupt;
        QTest::newRow("archive: directory offset past the end")
            << K{K::Archive, archive(patched(good, "PK\x05\x06", 16, 0x7fffffff))} << corrupt;
        QTest::newRow("archive: entry offset past the end")
            << K{K::Archive, archive(patched(good, "PK\x01\x02", 42, 0x7fffffff))} << "recorded readme.txt 5, b.txt 2";
        QTest::newRow("archive: more entries counted than held")
            << K{K::Archive, archive(patched(patched(good, "PK\x05\x06", 8, 9, 2), "PK\x05\x06", 10, 9, 2))} << corrupt;
        QTest::newRow("archive: fewer entries counted than held")
            << K{K::Archive, archive(patched(patched(good, "PK\x05\x06", 8, 1, 2), "PK\x05\x06", 10, 1, 2))} << corrupt;
        QTest::newRow("archive: ZIP64 records")
            << K{K::Archive, archive(asZip64(good, 2))} << "recorded readme.txt 5, b.txt 2";
        QTest::newRow("archive: encrypted") << K{K::Archive, archive(encrypted())} << "recorded secret.txt 24";
        QTest::newRow("archive: path traversal names")
            << K{K::Archive, archive(craftZip({{"../../etc/passwd", "root", 0}, {"/etc/shadow", "x", 0}}))}
            << "recorded passwd 4, shadow 1";
        // A name without the UTF-8 flag is read as code page 437, whose glyphs stand in for control codes.
        QTest::newRow("archive: control characters in names")
            << K{K::Archive, archive(craftZip({{"A\x01\x1b[2J\r\n.TXT", "c", 0}}))}
            << "recorded a\\x263a\\x2190[2j\\x266a\\x25d9.txt 1";
        QTest::newRow("archive: 65,537 entries")
            << K{K::Archive, archive(manyEntries(65537))} << "recorded 65537 entries";
        QTest::newRow("archive: high-ratio bomb")
            << K{K::Archive, archive(bomb())} << "recorded bomb.bin 52428800, claims.bin 4294967294";
        // libarchive reads an LZH's data past its first 64 KB through its own position in the
        // archive, which the program's reads of the headers must leave alone.
        QTest::newRow("archive: LZH, an entry of over 64 KB packed before another")
            << K{K::Archive, madeBy(QStringLiteral("head -c 200000 /dev/urandom > BIG.BIN && printf small > S.TXT && "
                                                   "lha a ARC.LZH BIG.BIN S.TXT >/dev/null && rm BIG.BIN S.TXT"))}
            << "recorded big.bin 200000, s.txt 5";
        // "M\x9aLLER.TXT" in code page 437, which jlha writes of the name with U+009A.
        QTest::newRow("archive: LZH, a name in code page 437")
            << K{K::Archive, madeBy(QStringLiteral("printf x > \"$(printf 'M\\302\\232LLER.TXT')\" && "
                                                   "lha a ARC.LZH M*.TXT >/dev/null && rm M*.TXT"))}
            << "recorded m\\xfcller.txt 1";
        QTest::newRow("archive: LZH, damaged")
            << K{K::Archive,
                 madeBy(QStringLiteral("printf small > S.TXT && lha a ARC.LZH S.TXT >/dev/null && rm S.TXT "
                                       "&& printf X | dd of=ARC.LZH bs=1 seek=30 conv=notrunc 2>/dev/null"))}
            << "nothing recorded | box Error: A:\\ARC.LZH: LZH archive corrupt!";
        QTest::newRow("archive: RAR 4, an entry claiming 2^63 bytes packed")
            << K{K::Archive, archive(rarClaiming(0x74), QStringLiteral("ARC.RAR"))}
            << "nothing recorded | box Error: A:\\ARC.RAR: RAR archive corrupt!";
        QTest::newRow("archive: RAR 4, a service header claiming 2^63 bytes")
            << K{K::Archive, archive(rarClaiming(0x7A), QStringLiteral("ARC.RAR"))}
            << "nothing recorded | box Error: A:\\ARC.RAR: RAR archive corrupt!";
        QTest::newRow("archive: RAR 4, control characters in names")
            << K{K::Archive, archive(rar4Archive({{"A\x01\x1b[2J.TXT", "c"}}, 0), QStringLiteral("ARC.RAR"))}
            << "recorded a\\x263a\\x2190[2j.txt 1";
        QTest::newRow("archive: 7z, control characters in names")
            << K{K::Archive, madeBy(QStringLiteral("printf c > \"$(printf 'A\\001\\033[2J.TXT')\" && "
                                                   "7z a ARC.7Z A*.TXT >/dev/null && rm A*.TXT"))}
            << "recorded a\\x263a\\x2190[2j.txt 1";

        QTest::newRow("settings: binary")
            << K{K::AtStartUp, settings(randomBytes(4096))}
            << "refused | box Voldex: The settings file <home>/voldex.ini is not a text file.";
        QTest::newRow("settings: 50 MB")
            << K{K::AtStartUp, settings(hugeSettings())}
            << "refused | box Voldex: The settings file <home>/voldex.ini is too large to be a settings file (51609624 "
               "bytes).";
        QTest::newRow("settings: bytes that are not UTF-8")
            << K{K::AtStartUp, settings("[Sounds\xff]\nPlaySounds=\xfe\x31\n[\xc3(]\n\xff\xfe=\x80\n")}
            << "started with defaults";

        QTest::newRow("catalog: zero bytes")
            << K{K::AtStartUp, catalogBytes({})}
            << "refused | box Voldex: <home>/voldex.mdb is not a Voldex catalog.\nno such table: DISKS";
        QTest::newRow("catalog: truncated")
            << K{K::AtStartUp, catalog(truncateHalf)}
            << "refused | box Voldex: The catalog <home>/voldex.mdb is damaged.\ndatabase disk image is malformed";
        QTest::newRow("catalog: random bytes")
            << K{K::AtStartUp, catalogBytes(randomBytes(8192))}
            << "refused | box Voldex: <home>/voldex.mdb is not a Voldex catalog.\nfile is not a database";
        QTest::newRow("catalog: another program's database")
            << K{K::AtStartUp,
                 [](const QString &folder) {
                     runOn(catalogIn(folder), QStringLiteral("CREATE TABLE Contacts (Name TEXT, Phone TEXT)"));
                 }}
            << "refused | box Voldex: <home>/voldex.mdb is not a Voldex catalog.\nno such table: DISKS";
        QTest::newRow("catalog: a column missing")
            << K{K::AtStartUp, catalog([](const QString &path) {
                     // The search index's triggers name the column: a catalog that lost it had none.
                     for (const char *trigger : {"FilesSearchInsert", "FilesSearchDelete", "SearchFileNotesUpdate"}) {
                         runOn(path, QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
                     }
                     runOn(path, QStringLiteral("ALTER TABLE Files DROP COLUMN FileDesc"));
                 })}
            << "refused | box Voldex: <home>/voldex.mdb is not a Voldex catalog.\nno such column: FileDesc";
        QTest::newRow("catalog: read-only")
            << K{K::AtStartUp, catalog(),
                 [](const QString &folder) { return std::make_shared<ReadOnlyPath>(catalogIn(folder)); }}
            << QString(QStringLiteral(
                           "refused | box Voldex: The catalog <home>/voldex.mdb is read-only: Voldex cannot save "
                           "changes to it.\n") +
                       QString::fromLocal8Bit(std::strerror(::geteuid() == 0 ? EPERM : EACCES)));
        QTest::newRow("catalog: in use by another program")
            << K{K::AtStartUp, catalog(),
                 [](const QString &folder) { return std::make_shared<CatalogLock>(catalogIn(folder)); }}
            << "refused | box Voldex: The catalog <home>/voldex.mdb is in use by another program.\ndatabase is locked";
        QTest::newRow("catalog: a folder")
            << K{K::AtStartUp, [](const QString &folder) { QDir().mkpath(catalogIn(folder)); }}
            << "refused | box Voldex: The catalog <home>/voldex.mdb is a folder, not a file.\nunable to open database "
               "file";

        QTest::newRow("diskette: an unreadable first-level folder")
            << K{K::OnDiskette, unreadableFolder, {}, QStringLiteral("SHUT")}
            << skipped(QStringLiteral("A:\\SHUT\\: Input/output error"));
        QTest::newRow("diskette: a symbolic link loop")
            << K{K::OnDiskette, symlinkLoop}
            << skipped(QStringLiteral("A:\\L1: %1\nA:\\L2: %1").arg(QString::fromLocal8Bit(std::strerror(ELOOP))));
        QTest::newRow("diskette: names that are not UTF-8")
            << K{K::OnDiskette, badByteNames} << "3 files: A:\\D\\xe9\\IN.TXT, A:\\\\xfe.TXT, A:\\\\xff.TXT";
        // Its FILE_ID.DIZ is looked for through libarchive too, which must not see the size either.
        QTest::newRow("diskette: a RAR whose service header claims 2^63 bytes")
            << K{K::OnDiskette, archive(rarClaiming(0x7A), QStringLiteral("ARC.RAR"))}
            << "1 files: A:\\ARC.RAR | box Error: A:\\ARC.RAR: RAR archive corrupt!";
        QTest::newRow("diskette: FIFOs") << K{K::OnDiskette, fifos} << "2 files: A:\\B.TXT, A:\\D\\A.TXT";
        QTest::newRow("diskette: 100,000 files in the root") << K{K::OnDiskette, manyFiles} << "100000 files";
    }

    void badInput()
    {
        QFETCH(BadInput, input);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("input"));
        QDir().mkpath(folder);
        // Declared before the held object, so it runs after that one is released: a locked or
        // read-only catalog is freed first, then the folder is emptied, then the temporary folder
        // goes.
        const auto emptied = qScopeGuard([&folder] { removeNativeContents(folder); });
        input.make(folder);
        const std::shared_ptr<void> held = input.hold ? input.hold(folder) : nullptr;
        // Beside the input folder and not in it, so the catalog is neither recorded as a file of
        // the diskette nor seen as a change to the medium.
        const QString catalog = dir.filePath(QStringLiteral("catalog.mdb"));
        switch (input.kind) {
        case BadInput::AtStartUp:
            QTEST(startUp(folder), "outcome");
            break;
        case BadInput::OnDiskette:
            QTEST(addDiskette(folder, catalog, input.unreadableFolder), "outcome");
            break;
        case BadInput::Archive:
            QTEST(logArchive(folder, catalog), "outcome");
            break;
        }
    }
};

// Creates the application object that the program's windows and Qt's SQL drivers need.
QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
