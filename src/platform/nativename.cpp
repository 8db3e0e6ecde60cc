/*
 * Converts file names between the system's bytes and the program's text, and opens, checks and
 * measures files named in that text. nameFromNative keeps well-formed UTF-8 and writes any other
 * byte as an escape, "\x" and two hex digits; nativeFromName turns escapes back into bytes,
 * recognising them with escapedByte. The file functions convert the name before the system call,
 * so a name that is not UTF-8 still reaches its file.
 */
#include "platform/nativename.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length of the well-formed UTF-8 sequence the bytes start with; 0 when none starts there.
qsizetype sequenceLength(QByteArrayView bytes)
{
    // The bytes must not be empty.
    const auto lead = quint8(bytes.front());
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
        least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
        least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = quint8(bytes.at(i));
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // A code below least was written longer than needed: C0 AF decodes to 0x2f, under 0x80, and is
    // refused. Accepting it would lose the original bytes, as the way back writes the short form.
    return code < least || code > 0x10ffff || surrogate ? 0 : length;
}

int hexValue(QChar digit)
{
    const char16_t c = digit.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

} // namespace

QString nameFromNative(QByteArrayView native)
{
    // Most names are plain ASCII without a backslash: their text is their bytes, widened.
    if (std::all_of(native.cbegin(), native.cend(), [](char byte) { return quint8(byte) < 0x80 && byte != '\\'; })) {
        return QString::fromLatin1(native);
    }
    QString name;
    name.reserve(native.size());
    qsizetype run = 0; // start of the well-formed bytes not yet appended
    for (qsizetype i = 0; i < native.size();) {
        // A backslash is escaped too, as "\x5c"; otherwise a file name holding the four characters
        // "\xab" would come back as one byte.
        const qsizetype length = native.at(i) == '\\' ? 0 : sequenceLength(native.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        // The bytes 41 FF 42 become "A\xffB": the run "A" is flushed, FF is escaped, and a new run
        // starts at "B".
        name.append(QString::fromUtf8(native.sliced(run, i - run)));
        name.append(QStringLiteral("\\x%1").arg(quint8(native.at(i)), 2, 16, QLatin1Char('0')));
        run = ++i;
    }
    name.append(QString::fromUtf8(native.sliced(run)));
    return name;
}

QByteArray nativeFromName(QStringView name)
{
    QByteArray native;
    native.reserve(name.size());
    qsizetype run = 0; // start of the characters not yet appended
    for (qsizetype i = 0; i < name.size(); ++i) {
        const int byte = escapedByte(name, i);
        if (byte < 0) {
            // A backslash that starts no escape stays in the run as itself.
            continue;
        }
        native.append(name.sliced(run, i - run).toUtf8());
        native.append(char(byte));
        // With the loop's own step this passes the escape's four characters: in "A\xffB", i goes
        // from 1 to 4 and the next run starts at 5.
        i += 3;
        run = i + 1;
    }
    native.append(name.sliced(run).toUtf8());
    return native;
}

int escapedByte(QStringView text, qsizetype at)
{
    // An escape needs all four characters and a small x, though its digits may be of either case:
    // "\x5C" gives 5 * 16 + 12 = 92.
    if (at + 3 >= text.size() || text.at(at) != u'\\' || text.at(at + 1) != u'x') {
        return -1;
    }
    const int high = hexValue(text.at(at + 2));
    const int low = hexValue(text.at(at + 3));
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::unique_ptr<QFile> openNativeFile(const QString &path)
{
    const int fd = ::open(nativeFromName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info
    {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory can be opened for reading, so it is refused here. The reason is saved
        // because close may change errno, which callers read after a null result.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // Once this succeeds the file owns the descriptor and closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return nullptr;
    }
    return file;
}

bool nativePathExists(const QString &path)
{
    struct stat info
    {};
    return stat(nativeFromName(path).constData(), &info) == 0;
}

qint64 nativeFileSize(const QString &path)
{
    struct stat info
    {};
    // An empty file and one that cannot be looked at both give 0.
    return stat(nativeFromName(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

QString absoluteName(const QString &path)
{
    if (path.startsWith(u'/')) {
        return path;
    }
    // getcwd allocates the buffer itself here, hence the free below; on failure it is null and the
    // folder counts as empty.
    char *folder = getcwd(nullptr, 0);
    const QString absolute = nameFromNative(folder ? folder : "") + u'/' + path;
    std::free(folder);
    return absolute;
}

QString fileUri(const QString &path)
{
    return QStringLiteral("file://") + QLatin1String(nativeFromName(absoluteName(path)).toPercentEncoding("/"));
}

QStringList argumentsFromNative(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        // Arguments get the same text form as file names, so a path given there can be opened
        // whatever its bytes.
        arguments.append(nameFromNative(argv[index]));
    }
    return arguments;
}
