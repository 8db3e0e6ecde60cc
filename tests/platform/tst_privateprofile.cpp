/*
 * Exercises reading and writing entries of an INI file, an accessor bound to one entry, and the
 * choice of the home folder from the environment. The file tests work in one temporary folder:
 * writeFile() puts known bytes there, PrivateProfile is given the path, and the outcome is judged
 * by its return value or by the raw bytes from contentsOf(). A function ending in _data supplies
 * the rows for the function it is named after, which the test framework calls once for each row.
 * The environment test changes variables of the whole process, so it has to put them back before
 * it returns.
 */
#include "platform/homefolder.h"
#include "platform/iniaccessor.h"
#include "platform/privateprofile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <optional>
#include <utility>

class TestPrivateProfile final : public QObject
{
    Q_OBJECT

private:
    // Writes to the same name at each call, so a second call replaces what the first one wrote.
    // The QFile closes as it goes out of scope, which puts the bytes on disk before the caller
    // uses the path.
    QString writeFile(const QByteArray &contents)
    {
        const QString path = m_dir.filePath(QStringLiteral("voldex.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(contents);
        return path;
    }

    // A folder reads as empty.
    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Shared by the tests of this class and deleted with it. A file left by one test is still
    // there for the next, so a test that needs an absent file uses a name found in no other test.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The value ends in a backslash, which must come back as a plain character and not join
        // the following line to this one.
        QTest::newRow("exact") << "Paths"
                               << "DatabasePath"
                               << R"(C:\CATALOG\)";
        QTest::newRow("section in other case") << "PATHS"
                                               << "DatabasePath"
                                               << R"(C:\CATALOG\)";
        QTest::newRow("key in other case") << "paths"
                                           << "databasepath"
                                           << R"(C:\CATALOG\)";
        // A null and an empty QString compare equal, so this row, the next one and "empty value"
        // check the text alone and do not tell an absent entry from an empty one.
        QTest::newRow("absent key") << "Paths"
                                    << "Nothing"
                                    << "";
        QTest::newRow("absent section") << "Nowhere"
                                        << "DatabasePath"
                                        << "";
        // The first "=" ends the key; the one in "--root=/" and the blanks belong to the value.
        QTest::newRow("value with blanks and equals") << "WinFile"
                                                      << "MyWinFile"
                                                      << "/usr/bin/fm --root=/ -x";
        QTest::newRow("empty value") << "Sounds"
                                     << "AddDisk"
                                     << "";
    }

    void read()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = writeFile("; Voldex settings\n"
                                       "[Paths]\n"
                                       "DatabasePath=C:\\CATALOG\\\n"
                                       "[WinFile]\n"
                                       "MyWinFile=/usr/bin/fm --root=/ -x\n"
                                       "[Sounds]\n"
                                       "AddDisk=\n");
        QCOMPARE(PrivateProfile::read(path, section, key), expected);
    }

    void read_absentFileIsEmpty()
    {
        QCOMPARE(PrivateProfile::read(m_dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("Paths"),
                                      QStringLiteral("DatabasePath")),
                 QString());
    }

    void write_replacesInPlaceAndKeepsTheRest()
    {
        const QString path = writeFile("; chosen by hand\n"
                                       "[Paths]\n"
                                       "DatabasePath=/srv/catalog\n"
                                       "[Sounds]\n"
                                       "; the switch\n"
                                       "PlaySounds=0\n"
                                       "AddDisk=/home/me/add.wav\n");
        // Section and key are spelled in another case than in the file. A match that minded case
        // would add a second entry and leave "PlaySounds=0" standing.
        QVERIFY(
            PrivateProfile::write(path, QStringLiteral("SOUNDS"), QStringLiteral("playsounds"), QStringLiteral("1")));

        const QByteArray after = contentsOf(path);
        QVERIFY2(after.contains("; chosen by hand"), after.constData());
        QVERIFY2(after.contains("; the switch"), after.constData());
        QVERIFY2(after.contains("DatabasePath=/srv/catalog"), after.constData());
        QVERIFY2(after.contains("AddDisk=/home/me/add.wav"), after.constData());
        // The entry keeps its own spelling and appears once.
        QCOMPARE(after.count("PlaySounds="), 1);
        QVERIFY2(after.contains("PlaySounds=1"), after.constData());
        // These three bytes are the UTF-8 byte order mark, which a write must not put in front of
        // the first line.
        QVERIFY(!after.startsWith("\xEF\xBB\xBF"));
    }

    void write_createsFileSectionAndKey()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.ini"));
        QVERIFY(PrivateProfile::write(path, QStringLiteral("WinFile"), QStringLiteral("MyWinFile"),
                                      QStringLiteral(R"(C:\WINDOWS\WINFILE.EXE)")));
        // The first write had to create the file; this one adds a section to a file that already
        // has another. Reading both values afterwards shows that the first survived, and "ä" that
        // writing and reading agree on the encoding.
        QVERIFY(
            PrivateProfile::write(path, QStringLiteral("Sounds"), QStringLiteral("EndAdd"), QStringLiteral("ä.wav")));
        QCOMPARE(PrivateProfile::read(path, QStringLiteral("winfile"), QStringLiteral("MYWINFILE")),
                 QStringLiteral(R"(C:\WINDOWS\WINFILE.EXE)"));
        QCOMPARE(PrivateProfile::read(path, QStringLiteral("Sounds"), QStringLiteral("EndAdd")),
                 QStringLiteral("ä.wav"));
    }

    void write_failsInMissingFolder()
    {
        QString error;
        // The folders "no/such" do not exist, and the write is expected to fail and not to create
        // them. The last argument receives the message; the other writes that need none leave it
        // out.
        QVERIFY(!PrivateProfile::write(m_dir.filePath(QStringLiteral("no/such/folder.ini")), QStringLiteral("A"),
                                       QStringLiteral("B"), QStringLiteral("C"), &error));
        QVERIFY(!error.isEmpty());
    }

    void unreadableFile_readsEmptyAndIsNeverWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("folder") << "folder"
                                << "The settings file %1 is a folder, not a file.";
        QTest::newRow("binary") << "binary"
                                << "The settings file %1 is not a text file.";
        QTest::newRow("huge") << "huge"
                              << "The settings file %1 is too large to be a settings file (2097152 bytes).";
    }

    // Each is named in the refusal and left as it was: a NUL byte would end the reading early, and a
    // write then lose everything after it.
    void unreadableFile_readsEmptyAndIsNeverWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QString path = m_dir.filePath(QStringLiteral("folder.ini"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("binary")) {
            // The length is passed because a QByteArray made from a bare literal stops at the
            // first NUL. The 60 bytes are 22 before the NULs, 3 for the NULs and \x7f, 4 for "ELF"
            // and its newline, and 31 for the last section. The literal is split after \x7f, as
            // the hex escape would otherwise swallow the "E".
            path = writeFile(QByteArray("[Sounds]\nPlaySounds=1\n\0\0\x7f"
                                        "ELF\n[Paths]\nDatabasePath=/catalogs\n",
                                        60));
        } else {
            // The two lines take 9 + 13 = 22 bytes, so the filler brings the file to exactly
            // 2097152, the size the message names.
            path = writeFile("[Sounds]\nPlaySounds=1\n" + QByteArray(2 * 1024 * 1024 - 22, ';'));
        }
        const QByteArray before = contentsOf(path);
        problem = problem.arg(path);
        QCOMPARE(PrivateProfile::readProblem(path), problem);
        // The binary and the huge file both begin with a proper PlaySounds=1. An empty answer
        // shows that the file is refused as a whole, not read up to the trouble.
        QCOMPARE(PrivateProfile::read(path, QStringLiteral("Sounds"), QStringLiteral("PlaySounds")), QString());
        QString error;
        QVERIFY(!PrivateProfile::write(path, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"),
                                       QStringLiteral("0"), &error));
        QCOMPARE(error, problem);
        QCOMPARE(contentsOf(path), before);
    }

    void readableOrAbsentFile_hasNoProblem()
    {
        QCOMPARE(PrivateProfile::readProblem(m_dir.filePath(QStringLiteral("absent.ini"))), QString());
        // The byte \xff never occurs in UTF-8, yet the file still counts as text: a stray byte in
        // a path is no reason to refuse it.
        QCOMPARE(PrivateProfile::readProblem(writeFile("[Paths]\nDatabasePath=/x/\xff/\n")), QString());
    }

    void accessor_readsAndWritesItsEntry()
    {
        const QString path = writeFile("[Sounds]\nPlaySounds=1\n");
        IniAccessor sndIni(QStringLiteral("Sounds"));
        sndIni.setFileName(path);
        sndIni.setKey(QStringLiteral("PlaySounds"));
        QCOMPARE(sndIni.value(), QStringLiteral("1"));
        QVERIFY(sndIni.setValue(QStringLiteral("0")));
        // Read past the accessor, so the new value must have reached the file.
        QCOMPARE(PrivateProfile::read(path, QStringLiteral("Sounds"), QStringLiteral("PlaySounds")),
                 QStringLiteral("0"));
    }

    // A null value leaves the variable unset; "" sets it empty.
    void homeFolder_followsEnvironment_data()
    {
        QTest::addColumn<QByteArray>("voldexHome");
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");
        // VOLDEX_HOME is used as it stands, whereas the data folder gets "/voldex" appended.
        QTest::newRow("VOLDEX_HOME first") << QByteArray("/v") << QByteArray("/x") << QByteArray("/h") << "/v";
        QTest::newRow("empty VOLDEX_HOME, XDG_DATA_HOME")
            << QByteArray("") << QByteArray("/x") << QByteArray("/h") << "/x/voldex";
        QTest::newRow("XDG_DATA_HOME, trailing slashes")
            << QByteArray() << QByteArray("/x//") << QByteArray("/h") << "/x/voldex";
        // Plain appending would give "//voldex" here.
        QTest::newRow("XDG_DATA_HOME the root") << QByteArray() << QByteArray("/") << QByteArray("/h") << "/voldex";
        // A byte that cannot be decoded is expected as the four characters \xff, so it stays
        // visible in the path.
        QTest::newRow("XDG_DATA_HOME bytes")
            << QByteArray() << QByteArray("/x\xff") << QByteArray("/h") << "/x\\xff/voldex";
        QTest::newRow("empty XDG_DATA_HOME")
            << QByteArray() << QByteArray("") << QByteArray("/h") << "/h/.local/share/voldex";
        // The XDG rules accept absolute paths only, so a relative one counts as unset.
        QTest::newRow("relative XDG_DATA_HOME")
            << QByteArray() << QByteArray("data") << QByteArray("/h") << "/h/.local/share/voldex";
        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray("/h") << "/h/.local/share/voldex";
    }

    void homeFolder_followsEnvironment()
    {
        QFETCH(QByteArray, voldexHome);
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const std::array<std::pair<const char *, QByteArray>, 3> variables{
            {{"VOLDEX_HOME", voldexHome}, {"XDG_DATA_HOME", dataHome}, {"HOME", home}}};
        // An empty optional means the variable was not set, which differs from set but empty.
        std::array<std::optional<QByteArray>, 3> saved;
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const auto &[name, value] = variables.at(i);
            if (qEnvironmentVariableIsSet(name)) {
                saved.at(i) = qgetenv(name);
            }
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
        // A failing QCOMPARE returns from the function at once, so a restore written after it
        // would be skipped. The guard runs on either way out.
        const auto restored = qScopeGuard([&] {
            for (std::size_t i = 0; i < variables.size(); ++i) {
                if (saved.at(i)) {
                    qputenv(variables.at(i).first, *saved.at(i));
                } else {
                    qunsetenv(variables.at(i).first);
                }
            }
        });
        // The rows share one process, so an answer remembered from an earlier row would fail here.
        QCOMPARE(homeFolder(), expected);
    }
};

QTEST_GUILESS_MAIN(TestPrivateProfile)
#include "tst_privateprofile.moc"
