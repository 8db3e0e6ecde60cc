#pragma once

#include "catalog/catalog.h"
#include "logging/loggingcontext.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"

#include <QObject>
#include <QTemporaryDir>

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
};
