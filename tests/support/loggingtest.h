#pragma once

#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the tests of the logging routines share: a temporary folder for the catalog and the
// diskette (a folder, m_floppy, which each test's init() makes and maps to a drive), the
// catalog, the drives and the message boxes the routines answer to, and a context over them.
class LoggingTest : public QObject
{
protected:
    QTemporaryDir m_dir;
    QString m_floppy;
    std::unique_ptr<Catalog> m_catalog;
    ScriptedDrives m_drives;
    ScriptedMessageBox m_messages;

    LoggingContext context()
    {
        return {*m_catalog, m_drives, m_messages, [](SoundEvent) {}};
    }

    // Adds the diskette in the drive as a disk, walked to every level, without notes from it,
    // with or without each file's checksums; its ID, 0 when it was not added.
    qint64 addHashed(bool hash)
    {
        LoggingContext adding = context();
        adding.hashFiles = hash;
        const std::optional<AddedDisk> added = addDiskToCatalog(adding, QStringLiteral("Disk"), false, true, false);
        return added ? added->ID : 0;
    }

    // A test's own diskette folder and empty catalog, both named after the test and its row, the
    // folder as drive A: with 999 KB free; no box shown yet. Each test's init().
    void startTest()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(m_floppy));
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy, 999);
        m_messages = ScriptedMessageBox();
    }
};
