#pragma once

#include <QByteArray>
#include <QString>

// When VOLDEX_FUZZ_SEEDS names a folder, writes the bytes there as a seed for a fuzz target,
// named by their hash (so the seeds of several test programs share the folder without clashing)
// and the name given. `scripts/fuzz.sh --seeds` runs the tests that tests/fuzz/targets names so,
// and keeps what they write in tests/fuzz/seeds/.
void writeFuzzSeed(const QByteArray &bytes, const QString &name);

// The same for the file at path.
void copyFuzzSeed(const QString &path);

// Writes the image a test made to path and copies it as a seed; path.
QString writeSeededImage(const QString &path, const QByteArray &bytes);
