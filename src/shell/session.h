#pragma once

#include "platform/iniaccessor.h"
#include "platform/services.h"
#include "shell/statusline.h"
#include "views/diskview.h"
#include "views/fileview.h"

#include <QString>

#include <memory>

class Catalog;
enum class SoundEvent : int;

// The program-wide state: made at start-up, handed to every command, gone at shut-down.
class Session final
{
    Q_DISABLE_COPY_MOVE(Session)

public:
    Session(QString programFolder, Services &services);
    ~Session();

    Services &services;
    // The program's own folder: voldex.ini, the default catalog, temporary files.
    const QString programFolder;

    // What voldex.ini says, read at start-up and kept in step by the windows that change it.
    struct Settings
    {
        QString CatalogFolder;
        QString CatalogPath;
        // The catalog file named on the command line for this run, an absolute path; when set,
        // readSettings takes it in place of [Paths] DatabasePath, and voldex.ini is left as it is.
        QString CatalogOverride;
        QString FileManagerPath;
        qint16 SoundsOn = 0;
        // [Options] AllLevels: a new disk is walked to every folder level (the add-disk dialog's
        // "All folder levels" starts from it and writes it back when an add is accepted).
        bool AllLevels = false;
    };
    Settings settings;

    // The add-disk dialog's option "Automatically log *.ZIP file information", kept in step by the
    // dialog while it exists (hidden after Cancel included); false when none exists, the state a
    // new dialog starts in. An update reads the new archives by it too. Beside it "Use
    // descriptions from the disk", which voldex.ini remembers ([Options] Descriptions, 1 unless
    // it says 0) and the update follows too.
    struct AddDiskOptions
    {
        bool getZip = false;
        bool descriptions = true;
        // Each file's checksums and its type from its content, taken by adds and updates alike
        // ([Options] Checksums and FileTypes).
        bool checksums = false;
        bool types = false;
    };
    AddDiskOptions addDisk;

    // The search's state, kept for the whole run. done: the results of a search with hits have
    // been shown, so the search can be continued. lastText: the text of the last search with
    // hits. savedDiskId: the ID of the disk current when the last search started (0: none), so
    // the disk is found again after the disk view was re-sorted or re-read.
    struct SearchState
    {
        bool done = false;
        QString lastText;
        qint64 savedDiskId = 0;
    };
    SearchState search;

    // The file grid's sort column, and the screen's width in pixels at start-up.
    qint16 FileSortColumn = 1;
    int ScreenPixelWidth = 0;

    // Settings accessors on voldex.ini; SndIni stays on section Sounds.
    IniAccessor Init;
    IniAccessor SndIni{QStringLiteral("Sounds")};

    DiskView DiskData;
    FileView FileData;
    // What the status bar shows.
    StatusLine StatBar;

    QString settingsPath() const { return programFolder + QStringLiteral("/voldex.ini"); }
    Catalog *catalog() const { return m_catalog.get(); }

    // Reads the sound switch, the catalog folder (or takes CatalogOverride), the file-manager
    // command line and the options.
    void readSettings();
    // The entry of voldex.ini's [Options] section of that key.
    IniAccessor option(const QString &key) const;
    // Opens the catalog at CatalogPath, or makes an empty one when no file is there. Throws
    // CatalogError, with the engine's text, when the file is not a catalog or cannot be made.
    void openCatalog();
    // Points both views at the open catalog: disks in the disk view's order (by name at start-up),
    // the first disk's files as logged.
    void openViews();
    // Empties both views and closes the catalog, so no handle on the file stays open. Save the
    // views' pending edits first.
    void closeCatalog();

    void PlayEventSound(SoundEvent event);
    // Writes the accessor's entry of the settings file. When the file cannot be written the
    // reason is shown and false returned.
    bool writeSetting(const IniAccessor &accessor, const QString &value);

    // Re-fills the file view with the current disk's files in the FileSortColumn order.
    void RequeryFiles();
    // Whether the ZIP indicator shows that the current file's archive entries are logged.
    bool zipLightOn() const;

private:
    std::unique_ptr<Catalog> m_catalog;
    bool m_openingViews = false;
};

// Saves both views, plays EndProgram and ends the event loop.
void ShutDownProgram(Session &session);
