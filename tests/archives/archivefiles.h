#pragma once

// What the archive readers' tests share: a folder of files the archives are made of, each dated
// 03/07/98 14:07:08, the tools run there, and the reading of an archive there (its bytes kept as
// a fuzz seed).

#include "archives/zipdir.h"
#include "media/foldermedium.h"
#include "support/fuzzseeds.h"
#include "support/zipfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

// An entry as a comparable line: name, uncompressed and compressed size.
inline QString sizesLine(const QString &name, qint64 size, qint64 packed)
{
    return QStringLiteral("%1 %2/%3").arg(name).arg(size).arg(packed);
}

class ArchiveFilesTest : public QObject
{
protected:
    QTemporaryDir m_dir;
    QString m_files;

    static QDateTime stamp() { return QDateTime(QDate(1998, 3, 7), QTime(14, 7, 8)); }

    // READ.TXT's text: a line said over and over, which packs well.
    static QByteArray readMeText()
    {
        QByteArray text;
        for (int i = 0; i < 50; ++i) {
            text += "hello hello hello hello\n";
        }
        return text;
    }

    // READ.TXT, B.BIN, SUB/C.TXT, EMPTY.TXT, a folder NONE, BIG.TXT (1.3 MB of numbers that pack
    // less well) and LINK.TXT, a symbolic link to READ.TXT.
    void makeFiles()
    {
        QVERIFY(m_dir.isValid());
        m_files = m_dir.filePath(QStringLiteral("files"));
        write(QStringLiteral("READ.TXT"), readMeText());
        write(QStringLiteral("B.BIN"), "hi\n");
        write(QStringLiteral("SUB/C.TXT"), "deep\n");
        write(QStringLiteral("EMPTY.TXT"), {});
        QVERIFY(QDir(m_files).mkpath(QStringLiteral("NONE")));
        QByteArray big;
        for (int i = 0; i < 200000; ++i) {
            big += QByteArray::number(i * 7919 % 100003) + ' ';
        }
        write(QStringLiteral("BIG.TXT"), big);
        QVERIFY(QFile::link(QStringLiteral("READ.TXT"), m_files + QStringLiteral("/LINK.TXT")));
    }

    // Runs a shell command in the folder of the files; its standard output.
    QString shell(const QString &command) { return shellIn(m_files, command).value_or(QStringLiteral("failed")); }

    void write(const QString &name, const QByteArray &bytes)
    {
        writeMediumFile(m_files + QLatin1Char('/') + name, bytes, stamp());
    }

    ZipDir::Result read(const QString &name, ZipDir &reader)
    {
        FolderMedium medium(m_files);
        const ZipDir::Result result = reader.read(medium, name);
        QFile archive(m_files + QLatin1Char('/') + name);
        if (archive.open(QIODevice::ReadOnly)) {
            writeFuzzSeed(archive.readAll(), name);
        }
        return result;
    }
};
