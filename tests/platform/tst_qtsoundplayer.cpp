/*
 * Checks which WAV files the player hands to its sound effect and that the others are turned away
 * without blocking. The helpers build files in memory, chunk by chunk, so that a header can be
 * made to disagree with its contents; writeFile() stores them and play() gets the path. source()
 * tells the outcome: the file's URL if it was accepted, an empty URL if not.
 */
#include "platform/qt/qtsoundplayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

// Lays out a RIFF chunk: four bytes of id, the size in little-endian order at offset 4, then the
// body. The id must be exactly four bytes, hence the blank in "fmt ". The declared size is
// separate from the body so that it can be false. No padding is added, so bodies need an even
// length.
QByteArray chunk(const QByteArray &id, const QByteArray &body, quint32 declaredSize)
{
    QByteArray bytes = id;
    bytes.resize(8);
    qToLittleEndian<quint32>(declaredSize, bytes.data() + 4);
    return bytes + body;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    return chunk(id, body, quint32(body.size()));
}

// Mono, 8,000 samples a second, 8 bits a sample.
QByteArray formatChunk()
{
    QByteArray body(16, '\0');
    qToLittleEndian<quint16>(1, body.data());
    qToLittleEndian<quint16>(1, body.data() + 2);
    qToLittleEndian<quint32>(8000, body.data() + 4);
    // Bytes a second: 8000 samples of one channel and one byte each. The next field, bytes in a
    // sample frame, is 1 for the same reason.
    qToLittleEndian<quint32>(8000, body.data() + 8);
    qToLittleEndian<quint16>(1, body.data() + 12);
    qToLittleEndian<quint16>(8, body.data() + 14);
    return chunk("fmt ", body);
}

QByteArray wave(const QByteArray &chunks)
{
    return chunk("RIFF", "WAVE" + chunks);
}

// Unsigned 8-bit sound rests at 0x80, not at 0. 800 samples at 8,000 a second last a tenth of a
// second.
const QByteArray silence(800, char(0x80));

} // namespace

class TestQtSoundPlayer final : public QObject
{
    Q_OBJECT

private:
    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(contents);
        return path;
    }

    QTemporaryDir m_dir;

private Q_SLOTS:
    void unplayableFile_isSilentAndHoldsNothingUp_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("0 bytes") << QByteArray();
        // The first 20 bytes are the 12 of the RIFF header and the 8 of the format chunk's own
        // header, so the format itself is missing.
        QTest::newRow("header cut short") << wave(formatChunk()).left(20);
        QTest::newRow("header only") << wave(formatChunk());
        QTest::newRow("no sound data") << wave(formatChunk() + chunk("data", {}));
        // The data chunk promises 800 bytes and brings 10. The outer RIFF size is counted from the
        // bytes present, so the data size alone gives the file away.
        QTest::newRow("data cut short") << wave(formatChunk() + chunk("data", silence.left(10), 800));
        QTest::newRow("data before its format") << wave(chunk("data", silence) + formatChunk());
        QTest::newRow("random bytes") << QByteArray("\x13\x99\xfe\x07 not a sound ").repeated(40);
    }

    // The loader the effect uses never finishes a file that ends before its header says, and
    // setting the next sound, or ending the effect, waits for it: the program froze there.
    void unplayableFile_isSilentAndHoldsNothingUp()
    {
        QFETCH(QByteArray, contents);
        const QString bad = writeFile(QStringLiteral("bad.wav"), contents);
        const QString good = writeFile(QStringLiteral("good.wav"), wave(formatChunk() + chunk("data", silence)));
        bool queuedEventRan = false;
        QTimer::singleShot(0, this, [&] { queuedEventRan = true; });
        {
            QtSoundPlayer player;
            player.play(bad);
            QCOMPARE(player.source(), QUrl());
            player.play(good);
            QCOMPARE(player.source(), QUrl::fromLocalFile(good));
            // A refused file must also clear the sound accepted before it.
            player.play(bad);
            QCOMPARE(player.source(), QUrl());
            // Runs the timer queued at the start, which shows that events still get through after
            // the refusals.
            QCoreApplication::processEvents();
            QVERIFY(queuedEventRan);
            player.play(good);
            QCOMPARE(player.source(), QUrl::fromLocalFile(good));
        } // the effect ends here, as it does when the program exits
    }

    void playableFile_isHandedToTheEffect_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("format and data") << wave(formatChunk() + chunk("data", silence));
        // The reader has to step over a chunk it does not need, by that chunk's size, to reach the
        // data.
        QTest::newRow("a list chunk before the data")
            << wave(formatChunk() + chunk("LIST", "INFO") + chunk("data", silence));
    }

    void playableFile_isHandedToTheEffect()
    {
        QFETCH(QByteArray, contents);
        const QString path = writeFile(QStringLiteral("sound.wav"), contents);
        QtSoundPlayer player;
        player.play(path);
        QCOMPARE(player.source(), QUrl::fromLocalFile(path));
    }

    void missingFileOrFolder_isSilent()
    {
        QtSoundPlayer player;
        player.play(m_dir.filePath(QStringLiteral("absent.wav")));
        QCOMPARE(player.source(), QUrl());
        player.play(m_dir.path());
        QCOMPARE(player.source(), QUrl());
        player.play(QString());
        QCOMPARE(player.source(), QUrl());
    }
};

QTEST_MAIN(TestQtSoundPlayer)
#include "tst_qtsoundplayer.moc"
