/*
 * Reads the settings, opens the catalog and keeps the file view in step with the disk view, all
 * through one state object that the commands share. Start-up needs readSettings first, since
 * openCatalog uses its CatalogPath, and openCatalog before openViews, which hands the catalog to
 * both views. After that, a change of the current disk runs RequeryFiles, which saves the current
 * file row and then loads the new disk's files.
 */
#include "shell/session.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/cataloglocation.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"

#include <QCoreApplication>

namespace {

// Columns 1 to 3 all give name order and 4 gives size; another number, such as 5, falls back to
// the order of logging.
FileOrder fileOrderFor(qint16 fileSortColumn)
{
    switch (fileSortColumn) {
    case 1:
    case 2:
    case 3:
        return FileOrder::FileName;
    case 4:
        return FileOrder::FileSize;
    default:
        return FileOrder::Natural;
    }
}

// PlaySounds and the options hold "0" or "1"; anything absent, empty or not a number means off.
qint16 switchValue(const QString &value)
{
    // The number passes through unchanged, so "2" gives 2 and counts as on, while "70000" does not
    // fit a short, fails to convert and gives 0.
    bool ok = false;
    const short number = value.trimmed().toShort(&ok);
    return ok ? number : 0;
}

} // namespace

Session::Session(QString programFolder_, Services &services_)
    : services(services_)
    , programFolder(std::move(programFolder_))
{
    DiskData.setMessages(&services.messages);
    FileData.setMessages(&services.messages);
    // Session is no QObject, so the view serves as its own context object and the connection ends
    // when that member is destroyed.
    QObject::connect(&DiskData, &CatalogView::currentRowChanged, &DiskData, [this] { RequeryFiles(); });
}

// Defined here because the header only declares Catalog, and unique_ptr needs the complete type to
// delete it.
Session::~Session() = default;

void Session::readSettings()
{
    FileSortColumn = 1;

    SndIni.setFileName(settingsPath());
    SndIni.setKey(QStringLiteral("PlaySounds"));
    settings.SoundsOn = switchValue(SndIni.value());

    if (settings.CatalogOverride.isEmpty()) {
        const CatalogLocation location = catalogLocation(settingsPath(), programFolder);
        settings.CatalogFolder = location.folder;
        settings.CatalogPath = location.path;
    } else if (isServerCatalog(settings.CatalogOverride)) {
        settings.CatalogPath = settings.CatalogOverride;
        settings.CatalogFolder = settings.CatalogOverride;
    } else {
        settings.CatalogPath = settings.CatalogOverride;
        const qsizetype slash = settings.CatalogPath.lastIndexOf(QLatin1Char('/'));
        // "/data/disks.cat" gives "/data". A file directly under the root has its slash at 0,
        // where first(0) would give an empty folder, so "/" is set instead.
        settings.CatalogFolder = slash > 0 ? settings.CatalogPath.first(slash) : QStringLiteral("/");
    }

    Init.setFileName(settingsPath());
    Init.setSection(QStringLiteral("WinFile"));
    Init.setKey(QStringLiteral("MyWinFile"));
    Init.setHoldsPath(false);
    settings.FileManagerPath = Init.value();

    // An absent entry leaves descriptions on but checksums and types off, since those two need
    // exactly "1".
    addDisk.descriptions = option(QStringLiteral("Descriptions")).value() != QLatin1String("0");
    addDisk.checksums = option(QStringLiteral("Checksums")).value() == QLatin1String("1");
    addDisk.types = option(QStringLiteral("FileTypes")).value() == QLatin1String("1");
    settings.AllLevels = switchValue(option(QStringLiteral("AllLevels")).value()) != 0;
}

IniAccessor Session::option(const QString &key) const
{
    IniAccessor accessor(QStringLiteral("Options"));
    accessor.setFileName(settingsPath());
    accessor.setKey(key);
    return accessor;
}

void Session::openCatalog()
{
    m_catalog = openOrCreateCatalog(settings.CatalogPath);
    if (!m_catalog->notice().isEmpty()) {
        services.messages.show(m_catalog->notice(), MessageBox::Information, programTitle());
    }
}

void Session::openViews()
{
    DiskData.setCatalog(m_catalog.get());
    FileData.setCatalog(m_catalog.get());
    // The files come in the order they were logged, not in a grid order, so the file view is
    // filled once here instead of by the disk view's move to its first row.
    m_openingViews = true;
    // Filling the disk view can report a new current row; the flag makes RequeryFiles return at
    // once, which would otherwise load the files in FileSortColumn order.
    DiskData.refresh();
    m_openingViews = false;
    const std::optional<qint64> disk =
        DiskData.currentRow() >= 0 ? std::optional<qint64>(DiskData.current().ID) : std::nullopt;
    FileData.setSource(disk, FileOrder::Natural);
    FileData.refresh();
}

void Session::closeCatalog()
{
    // The views were given a plain pointer to the catalog, so both are detached and refreshed
    // before reset destroys it.
    DiskData.setCatalog(nullptr);
    FileData.setCatalog(nullptr);
    DiskData.refresh();
    FileData.refresh();
    m_catalog.reset();
}

void Session::PlayEventSound(SoundEvent event)
{
    ::PlayEventSound(event, settings.SoundsOn, SndIni, services.sound);
}

bool Session::writeSetting(const IniAccessor &accessor, const QString &value)
{
    QString error;
    if (accessor.setValue(value, &error)) {
        return true;
    }
    showFailure(services.messages, error);
    return false;
}

void Session::RequeryFiles()
{
    if (m_openingViews || DiskData.currentRow() < 0) {
        return;
    }
    // When the save fails, the file view keeps its source and rows, so the refresh below does not
    // discard the pending edit.
    if (FileData.rowCount() > 0 && !FileData.updateRecord()) {
        return;
    }
    FileData.setSource(DiskData.current().ID, fileOrderFor(FileSortColumn));
    FileData.refresh();
}

bool Session::zipLightOn() const
{
    try {
        // The row is tested first because current() indexes the list with it, and -1 is not a
        // valid index.
        return FileData.currentRow() >= 0 && FileData.current().ZipInfo;
    } catch (const CatalogError &) {
        return false; // the row could not be read: nothing is known to be logged
    }
}

void ShutDownProgram(Session &session)
{
    if (session.DiskData.rowCount() > 0) {
        session.DiskData.updateRecord();
        session.FileData.updateRecord();
    }
    session.PlayEventSound(SoundEvent::EndProgram);
    // quit only asks the event loop to end, so control still returns to the caller.
    QCoreApplication::quit();
}
