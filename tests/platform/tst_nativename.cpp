/*
 * Checks that file names of arbitrary bytes survive the trip through `QString`. Valid UTF-8 is
 * decoded, while each byte that does not fit, and each backslash, becomes a backslash, an x and
 * two hex digits, so the text leads back to the exact bytes. The first slots test `nameFromNative`
 * and `nativeFromName` as plain conversions. The later ones use the escaped text to find real
 * files and to create the home folder named by `VOLDEX_HOME`.
 */
#include "platform/homefolder.h"
#include "platform/nativename.h"
#include "support/zipfixture.h"

#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestNativeName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is checked in both directions, so the text must be the exact output for the bytes
    // and also lead back to them.
    void nameFromNative_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain ASCII") << QByteArray("README.TXT") << QStringLiteral("README.TXT");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("two-byte UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("café");
        QTest::newRow("three-byte UTF-8") << QByteArray("\xe2\x82\xac") << QStringLiteral("€");
        QTest::newRow("four-byte UTF-8") << QByteArray("\xf0\x9f\x98\x80.TXT") << QStringLiteral("😀.TXT");
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << QString::fromUcs4(U"\U0010FFFF");
        QTest::newRow("bad byte") << QByteArray("\xff.TXT") << QStringLiteral("\\xff.TXT");
        QTest::newRow("another bad byte") << QByteArray("\xfe.TXT") << QStringLiteral("\\xfe.TXT");
        QTest::newRow("Latin-1 letter") << QByteArray("caf\xe9") << QStringLiteral("caf\\xe9");
        QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\\x80z");
        // Decoded loosely, C0 AF gives 0x2F, a slash, which would come back as the single byte 2F.
        // Overlong forms are therefore escaped byte by byte.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xc0\\xaf");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QStringLiteral("\\xe0\\x80\\xaf");
        // These bits give U+FFFF, which fits in three bytes, so the four-byte form is overlong.
        QTest::newRow("overlong four bytes")
            << QByteArray("\xf0\x8f\xbf\xbf") << QStringLiteral("\\xf0\\x8f\\xbf\\xbf");
        // The bits give U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        // The bits give 0x110000, one more than the highest code point in the row above that
        // passes.
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xf4\\x90\\x80\\x80");
        QTest::newRow("truncated at the end") << QByteArray("A\xe2\x82") << QStringLiteral("A\\xe2\\x82");
        QTest::newRow("truncated before a letter") << QByteArray("\xe2\x82Z") << QStringLiteral("\\xe2\\x82Z");
        // Only the first C3 is escaped. Decoding resumes at the very next byte, so C3 A9 still
        // becomes é.
        QTest::newRow("truncated before a sequence") << QByteArray("\xc3\xc3\xa9") << QStringLiteral("\\xc3é");
        QTest::newRow("backslash") << QByteArray("a\\b") << QStringLiteral("a\\x5cb");
        // This name really consists of a backslash and three letters. Escaping its backslash keeps
        // it apart from the single byte FF, whose text is `\xff`.
        QTest::newRow("backslash that looks like an escape") << QByteArray("\\xff") << QStringLiteral("\\x5cxff");
        QTest::newRow("control character") << QByteArray("a\tb") << QStringLiteral("a\tb");
    }

    void nameFromNative()
    {
        QFETCH(QByteArray, native);
        QFETCH(QString, name);
        // The leading `::` is needed because this slot has the same name as the free function and
        // hides it inside the class.
        QCOMPARE(::nameFromNative(native), name);
        QCOMPARE(nativeFromName(name), native);
    }

    void nameFromNative_isInjective()
    {
        // Every name of one and two bytes, and every name of three made of bytes that meet at the
        // edges of the rules: no two give the same text, and each text gives its bytes back.
        QList<QByteArray> names;
        for (int first = 0; first < 256; ++first) {
            // The constructor with a count also keeps a zero byte, which a C string would take as
            // its end.
            names.append(QByteArray(1, char(first)));
            for (int second = 0; second < 256; ++second) {
                names.append(QByteArray(1, char(first)) + char(second));
            }
        }
        // Pairs such as 8F and 90, 9F and A0, or C1 and C2 lie on either side of a limit in UTF-8.
        // All 20 values in three places add 8000 names, where testing every byte would take over
        // 16 million.
        const QList<char> edges{0x00,       '\\',       0x7f,       char(0x80), char(0x8f), char(0x90), char(0x9f),
                                char(0xa0), char(0xbf), char(0xc0), char(0xc1), char(0xc2), char(0xdf), char(0xe0),
                                char(0xed), char(0xef), char(0xf0), char(0xf4), char(0xf5), char(0xff)};
        for (char a : edges) {
            for (char b : edges) {
                for (char c : edges) {
                    names.append(QByteArray(1, a) + b + c);
                }
            }
        }
        QSet<QString> texts;
        for (const QByteArray &native : names) {
            const QString text = ::nameFromNative(native);
            QVERIFY2(nativeFromName(text) == native, native.toHex().constData());
            // The names are all different, so a text seen before means that two names share it.
            // The message gives hex because the bytes may not be printable.
            QVERIFY2(!texts.contains(text), native.toHex().constData());
            texts.insert(text);
        }
    }

    // Typed text is looser than the output of `nameFromNative`, and several spellings may give the
    // same bytes, so these rows are checked in one direction only.
    void nativeFromName_readsTypedText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("upper-case hex digits") << QStringLiteral("\\xFF.TXT") << QByteArray("\xff.TXT");
        // A backslash counts as an escape only before a small x and two hex digits. Otherwise it
        // stays as typed, even at the end of the text.
        QTest::newRow("backslash before no escape") << QStringLiteral("C:\\DOS\\") << QByteArray("C:\\DOS\\");
        QTest::newRow("escape cut short") << QStringLiteral("a\\x4") << QByteArray("a\\x4");
        QTest::newRow("not hex") << QStringLiteral("\\xgg") << QByteArray("\\xgg");
        QTest::newRow("upper-case x is no escape") << QStringLiteral("\\XFF") << QByteArray("\\XFF");
        // The backslash made by the first escape must not be read again as the start of another
        // one.
        QTest::newRow("escapes one after another") << QStringLiteral("\\x5c\\x5c") << QByteArray("\\\\");
        // An escape takes exactly two digits. B and C are hex digits too, but they must stay
        // letters after the A from 41.
        QTest::newRow("letters after an escape") << QStringLiteral("\\x41BC") << QByteArray("ABC");
    }

    void nativeFromName_readsTypedText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, native);
        QCOMPARE(nativeFromName(name), native);
    }

    void files_areFoundByTheirText()
    {
        QTemporaryDir dir;
        const QByteArray native = QFile::encodeName(dir.path()) + "/\xff\\.TXT";
        // Created with the system call because the lone byte FF has no place in a `QString`
        // encoded as UTF-8.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "data", 4), 4);
        ::close(fd);

        const QString path = dir.path() + QStringLiteral("/\\xff\\x5c.TXT");
        QVERIFY(nativePathExists(path));
        const std::unique_ptr<QFile> file = openNativeFile(path);
        QVERIFY(file);
        QCOMPARE(file->readAll(), QByteArray("data"));
        // This name differs only in its first byte. A conversion that replaced bad bytes with one
        // common character would confuse the two files.
        QVERIFY(!nativePathExists(dir.path() + QStringLiteral("/\\xfe\\x5c.TXT")));
        QVERIFY(!openNativeFile(dir.path() + QStringLiteral("/\\xfe\\x5c.TXT")));
        // `errno` is part of the result of a failed open, so it is compared directly after the
        // call, before anything else can change it.
        QCOMPARE(errno, ENOENT);
        // The system can open a folder for reading, so a null result with `EISDIR` needs its own
        // check.
        QVERIFY(!openNativeFile(dir.path()));
        QCOMPARE(errno, EISDIR);
        QCOMPARE(::unlink(native.constData()), 0);
    }

    void homeFolder_fromTheEnvironmentsBytes()
    {
        QTemporaryDir dir;
        // Runs even when a comparison fails and returns early. Declared after `dir`, it is
        // destroyed first, so the odd names are removed before `QTemporaryDir` cleans up.
        const auto restored = qScopeGuard([&dir] {
            qunsetenv("VOLDEX_HOME");
            removeNativeContents(dir.path());
        });
        // Neither `h\xff` nor `voldex` exists yet, so both levels have to be created.
        const QByteArray home = QFile::encodeName(dir.path()) + "/h\xff/voldex";
        qputenv("VOLDEX_HOME", home);
        QCOMPARE(homeFolder(), dir.path() + QStringLiteral("/h\\xff/voldex"));

        QString error;
        for (int round = 0; round < 2; ++round) { // made, then already there
            QVERIFY(ensureHomeFolder(homeFolder(), &error));
            struct stat info
            {};
            // Looks up the raw bytes, which shows that the folder's name holds the byte FF and not
            // the four characters of its escape.
            QCOMPARE(stat(home.constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
        }
        // A regular file in the middle of the path makes creating a folder below it fail, whatever
        // rights the user has. The message must show the path in its escaped form.
        writeNativeFile(home + "/voldex.ini", "[Paths]\n");
        const QString below = homeFolder() + QStringLiteral("/voldex.ini/more");
        QVERIFY(!ensureHomeFolder(below, &error));
        QCOMPARE(error, QStringLiteral("Cannot create the folder ") + below);
    }
};

QTEST_GUILESS_MAIN(TestNativeName)
#include "tst_nativename.moc"
