/*
 * Saves test inputs as fuzz seeds, with writeFuzzSeed() doing the writing for the other two
 * functions.
 */
#include "support/fuzzseeds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void writeFuzzSeed(const QByteArray &bytes, const QString &name)
{
    const QString seeds = qEnvironmentVariable("VOLDEX_FUZZ_SEEDS");
    if (seeds.isEmpty()) {
        return;
    }
    QDir().mkpath(seeds);
    // Equal bytes under an equal name give the same file, which is simply rewritten.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    QFile file(QDir(seeds).filePath(hash.left(16) + QLatin1Char('-') + name));
    // A seed that cannot be written gives a warning and the test goes on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qWarning("cannot write the fuzz seed %s", qPrintable(file.fileName()));
    }
}

void copyFuzzSeed(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        writeFuzzSeed(file.readAll(), QFileInfo(path).fileName());
    }
}

QString writeSeededImage(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Unlike a seed, the image is needed by the test, so a failure here ends the test program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    writeFuzzSeed(bytes, QFileInfo(path).fileName());
    return path;
}
