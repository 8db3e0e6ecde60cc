/*
 * Plays sound events against a settings file in a temporary folder and compares the files
 * requested from a recording player with the expected ones. The slots that play a sound go through
 * `PlayEventSound` with an accessor from `sndIni()`, while the settings are written separately to
 * the same file. That file is shared by all slots, so `init()` deletes it before each test
 * function and each data row.
 */
#include "platform/eventsounds.h"
#include "platform/iniaccessor.h"
#include "platform/privateprofile.h"
#include "support/standins.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TestEventSounds final : public QObject
{
    Q_OBJECT

private:
    IniAccessor sndIni() const
    {
        IniAccessor accessor(QStringLiteral("Sounds"));
        accessor.setFileName(m_ini);
        return accessor;
    }

    QTemporaryDir m_dir;
    // Initialised from `m_dir`, so it has to stay declared after it: members are built in
    // declaration order.
    QString m_ini = m_dir.filePath(QStringLiteral("voldex.ini"));

private Q_SLOTS:
    // Without this, the "no settings file" row would still read what the row before it wrote. The
    // result is ignored because the file is often not there yet.
    void init() { QFile::remove(m_ini); }

    void everyEventPlaysItsOwnKey_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        // The position in this list is the event code, so `AddDisk` is 0 and `ZipDetails` is 14. A
        // new event needs its key here at the same position, or the loop below reads past the end.
        const char *keys[] = {"AddDisk",    "CallFM",       "ConfirmUpdate", "DeleteDisk", "NewSearch",
                              "EndAdd",     "EndUpdate",    "NotFound",      "MaintainDB", "NoDiskette",
                              "EndProgram", "StartProgram", "ReadingDisk",   "UpdateDisk", "ZipDetails"};
        for (int code = 0; code < soundEventCount; ++code) {
            QTest::newRow(keys[code]) << code << QString::fromLatin1(keys[code]);
        }
    }

    void everyEventPlaysItsOwnKey()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        // Every key holds a different file, so a wrong mapping plays the wrong one.
        for (int other = 0; other < soundEventCount; ++other) {
            const QString otherKey = soundEventKey(static_cast<SoundEvent>(other));
            PrivateProfile::write(m_ini, QStringLiteral("Sounds"), otherKey, QStringLiteral("/wav/") + otherKey);
        }
        RecordingSoundPlayer player;
        IniAccessor accessor = sndIni();
        // The expected key comes from the handwritten table, not from `soundEventKey()`. Code 0
        // must therefore request exactly one file, `/wav/AddDisk`.
        PlayEventSound(static_cast<SoundEvent>(code), 1, accessor, player);
        QCOMPARE(player.played, QStringList{QStringLiteral("/wav/") + key});
    }

    void descriptionsSortToTheirCodes()
    {
        QStringList descriptions;
        for (int code = 0; code < soundEventCount; ++code) {
            descriptions.append(soundEventDescription(static_cast<SoundEvent>(code)));
        }
        // Sorting must change nothing, which proves that the codes follow the alphabetical order
        // of the descriptions. Case is ignored, since a plain comparison would put capitals before
        // small letters.
        QStringList sorted = descriptions;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(sorted, descriptions);
        QCOMPARE(descriptions.first(), QStringLiteral("Adding a disk"));
        QCOMPARE(descriptions.last(), QStringLiteral("ZIP Information"));
    }

    void silentCases_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("soundsOn");
        QTest::newRow("switch off") << QByteArray("[Sounds]\nAddDisk=/wav/add.wav\n") << 0;
        // Another event has a file here, so borrowing a neighbour's sound would be noticed.
        QTest::newRow("key missing") << QByteArray("[Sounds]\nEndAdd=/wav/end.wav\n") << 1;
        QTest::newRow("empty value") << QByteArray("[Sounds]\nAddDisk=\n") << 1;
        // Empty bytes make the test skip writing, so the file does not exist at all.
        QTest::newRow("no settings file") << QByteArray() << 1;
    }

    void silentCases()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, soundsOn);
        if (!ini.isEmpty()) {
            // The block closes the file at its end, which flushes the text to disk before the
            // accessor reads it.
            QFile file(m_ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        RecordingSoundPlayer player;
        IniAccessor accessor = sndIni();
        PlayEventSound(SoundEvent::AddDisk, static_cast<qint16>(soundsOn), accessor, player);
        // Nothing to play: either no request at all, or a request without a file.
        QVERIFY(
            std::all_of(player.played.cbegin(), player.played.cend(), [](const QString &f) { return f.isEmpty(); }));
    }

    void settingsAreReadOnEveryCall()
    {
        RecordingSoundPlayer player;
        IniAccessor accessor = sndIni();
        PrivateProfile::write(m_ini, QStringLiteral("Sounds"), QStringLiteral("NotFound"), QStringLiteral("/a.wav"));
        PlayEventSound(SoundEvent::NotFound, 1, accessor, player);
        // The same accessor is used for both calls. If it kept the first value, the list would
        // hold `/a.wav` twice.
        PrivateProfile::write(m_ini, QStringLiteral("Sounds"), QStringLiteral("NotFound"), QStringLiteral("/b.wav"));
        PlayEventSound(SoundEvent::NotFound, 1, accessor, player);
        QCOMPARE(player.played, QStringList({"/a.wav", "/b.wav"}));
    }
};

QTEST_GUILESS_MAIN(TestEventSounds)
#include "tst_eventsounds.moc"
