#include "shell/session.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"
#include "platform/nativename.h"

#include <QCoreApplication>

namespace {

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

// PlaySounds holds "0" or "1"; anything absent, empty or not a number means no sounds.
qint16 soundSwitch(const QString &value)
{
    bool ok = false;
    const short number = value.trimmed().toShort(&ok);
    return ok ? number : 0;
}

} // namespace

Session::Session(QString programFolder_, Services &services_)
    : services(services_)
    , programFolder(std::move(programFolder_))
{
    QObject::connect(&DiskData, &CatalogView::currentRowChanged, &DiskData, [this] { RequeryFiles(); });
}

Session::~Session() = default;

void Session::readSettings()
{
    FileSortColumn = 1;
    UpdateInProgress = false;

    SndIni.setFileName(settingsPath());
    SndIni.setKey(QStringLiteral("PlaySounds"));
    SoundsOn = soundSwitch(SndIni.value());

    Init.setFileName(settingsPath());
    Init.setSection(QStringLiteral("Paths"));
    Init.setKey(QStringLiteral("DatabasePath"));
    Init.setHoldsPath(true);
    if (CatalogOverride.isEmpty()) {
        const QString databasePath = Init.value();
        CatalogFolder = databasePath.isEmpty() ? programFolder : databasePath;
        CatalogPath = CatalogFolder + QStringLiteral("/voldex.mdb");
    } else {
        CatalogPath = CatalogOverride;
        const qsizetype slash = CatalogPath.lastIndexOf(QLatin1Char('/'));
        CatalogFolder = slash > 0 ? CatalogPath.first(slash) : QStringLiteral("/");
    }

    Init.setSection(QStringLiteral("WinFile"));
    Init.setKey(QStringLiteral("MyWinFile"));
    Init.setHoldsPath(false);
    FileManagerPath = Init.value();
}

void Session::openCatalog()
{
    // Only a missing file is replaced by a new catalog; whatever else is there is left alone.
    m_catalog = nativePathExists(CatalogPath) ? Catalog::open(CatalogPath) : Catalog::create(CatalogPath);
}

void Session::openViews()
{
    DiskData.setCatalog(m_catalog.get());
    FileData.setCatalog(m_catalog.get());
    // The files come in the order they were logged, not in a grid order, so the file view is
    // filled once here instead of by the disk view's move to its first row.
    m_openingViews = true;
    DiskData.refresh();
    m_openingViews = false;
    const std::optional<qint64> disk =
        DiskData.currentRow() >= 0 ? std::optional<qint64>(DiskData.current().ID) : std::nullopt;
    FileData.setSource(disk, FileOrder::Natural);
    FileData.refresh();
}

void Session::closeCatalog()
{
    DiskData.setCatalog(nullptr);
    FileData.setCatalog(nullptr);
    DiskData.refresh();
    FileData.refresh();
    m_catalog.reset();
}

void Session::PlayEventSound(SoundEvent event)
{
    ::PlayEventSound(event, SoundsOn, SndIni, services.sound);
}

bool Session::writeSetting(const IniAccessor &accessor, const QString &value)
{
    QString error;
    if (accessor.setValue(value, &error)) {
        return true;
    }
    services.messages.show(error, MessageBox::Stop, QStringLiteral("Voldex"));
    return false;
}

void Session::RequeryFiles()
{
    if (m_openingViews || DiskData.currentRow() < 0) {
        return;
    }
    if (FileData.rowCount() > 0 && !FileData.updateRecord()) {
        return;
    }
    FileData.setSource(DiskData.current().ID, fileOrderFor(FileSortColumn));
    FileData.refresh();
}

bool Session::zipLightOn() const
{
    try {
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
    QCoreApplication::quit();
}
