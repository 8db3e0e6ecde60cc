/*
 * Holds the user commands as constant data and runs them through a single check. Main walks
 * menus() and commands() to build its menu bar and toolbar, and a button, a menu item or a
 * shortcut key then leads back to runCommand with its row. That function decides from the row and
 * the session's disk view whether the routine is called. The routines are declared in the included
 * headers, except ExitProgram, which is written here.
 */
#include "shell/windows/commands.h"

#include "listings/windows/diskgraph.h"
#include "listings/windows/exportlistings.h"
#include "listings/windows/printlistings.h"
#include "logging/windows/adddisk.h"
#include "logging/windows/confirmlists.h"
#include "logging/windows/deletedisk.h"
#include "logging/windows/zipform.h"
#include "media/windows/setdrives.h"
#include "search/windows/duplicateswindow.h"
#include "search/windows/startsearch.h"
#include "shell/filemanager.h"
#include "shell/session.h"
#include "shell/windows/aboutbox.h"
#include "shell/windows/helpwindow.h"
#include "shell/windows/main.h"
#include "shell/windows/repairandcompact.h"
#include "shell/windows/setsnd.h"
#include "shell/windows/setwinfile.h"

namespace {

// Takes the same two steps in the same order as Main::closeEvent, so a change to one way out
// belongs in the other too. qobject_cast gives nullptr for a null parent or a widget that is not a
// Main; no place is saved then, but ShutDownProgram still runs.
void ExitProgram(Session &session, QWidget *parent)
{
    // The main window keeps its place for the next start.
    if (auto *main = qobject_cast<Main *>(parent)) {
        main->saveWindowPlace();
    }
    ShutDownProgram(session);
}

// Main::buildMenus adds the titles in this order, then finds each command's menu by its MenuId and
// adds the item to it. Every MenuId that a command names must therefore have a row here.
constexpr Menu menuBar[] = {
    {MenuId::Disk, "diskmnu", "&Disk"},
    {MenuId::Utilities, "utilsmnu", "&Utilities"},
    {MenuId::Help, "helpmnu", "&Help"},
};

// To give a command its routine, name the routine in its row: .routine = AddNewDisk.
constexpr Command table[] = {
    {.button = "btnAdd",
     .icon = "imgAdd",
     .picture = ":/icons/add.svg",
     .left = 0,
     .caption = "Add",
     .menu = MenuId::Disk,
     .menuItem = "addopt",
     .menuText = "&Add...",
     .shortcut = "Ctrl+A",
     .hint = "Add a new disk to the catalog",
     .needsDisk = false,
     .routine = AddNewDisk},
    {.button = "btnUpdate",
     .icon = "imgUpdate",
     .picture = ":/icons/update.svg",
     .left = 780,
     .caption = "Update",
     .menu = MenuId::Disk,
     .menuItem = "updopt",
     .menuText = "&Update...",
     .shortcut = "Ctrl+U",
     .hint = "Update this disk's files",
     .needsDisk = true,
     .routine = UpdateCurrentDisk},
    {.button = "btnDelete",
     .icon = "imgDelete",
     .picture = ":/icons/delete.svg",
     .left = 1560,
     .caption = "Delete",
     .menu = MenuId::Disk,
     .menuItem = "delopt",
     .menuText = "&Delete",
     .shortcut = "Ctrl+D",
     .hint = "Delete this disk from the catalog",
     .needsDisk = true,
     .routine = DeleteCurrentDisk},
    {.menu = MenuId::Disk,
     .separatorAbove = "sepExport",
     .menuItem = "ExportOpt",
     .menuText = "&Export...",
     .needsDisk = true,
     .routine = ExportListings},
    {.button = "btnExit",
     .icon = "imgExit",
     .picture = ":/icons/exit.svg",
     .left = 8760,
     .caption = "Exit",
     .menu = MenuId::Disk,
     .separatorAbove = "sep1",
     .menuItem = "exitopt",
     .menuText = "E&xit Voldex",
     .shortcut = "Ctrl+X",
     .hint = "Exit Voldex",
     .needsDisk = false,
     .routine = ExitProgram},
    {.button = "btnDetails",
     .icon = "imgDetails",
     .picture = ":/icons/details.svg",
     .left = 2400,
     .caption = "Details",
     .menu = MenuId::Utilities,
     .menuItem = "ZipOpt",
     .menuText = "Get *.ZIP info",
     .shortcut = "Ctrl+Z",
     .hint = "View / Add zip information",
     .needsDisk = true,
     .routine = ShowZipDetails},
    {.button = "btnSearch",
     .icon = "imgSearch",
     .picture = ":/icons/search.svg",
     .left = 3180,
     .caption = "Search",
     .menu = MenuId::Utilities,
     .menuItem = "srchopt",
     .menuText = "&Search...",
     .shortcut = "Ctrl+S",
     .hint = "Initiate a search",
     .needsDisk = true,
     .routine = StartSearch},
    {.menu = MenuId::Utilities,
     .menuItem = "DupsOpt",
     .menuText = "Find &Duplicates...",
     .needsDisk = true,
     .routine = FindDuplicates},
    {.button = "btnGraph",
     .icon = "imgGraph",
     .picture = ":/icons/graph.svg",
     .left = 3960,
     .caption = "Stats",
     .menu = MenuId::Utilities,
     .menuItem = "GraphOpt",
     .menuText = "Display Stats",
     .hint = "Display graph",
     .needsDisk = true,
     .routine = ShowStatistics},
    {.button = "btnPrint",
     .icon = "imgPrint",
     .picture = ":/icons/print.svg",
     .left = 4740,
     .caption = "Print",
     .menu = MenuId::Utilities,
     .menuItem = "PrintOpt",
     .menuText = "Print...",
     .shortcut = "Ctrl+P",
     .hint = "Print disk or file listings",
     .needsDisk = true,
     .routine = PrintListings},
    {.button = "btnFM",
     .icon = "imgFM",
     .picture = ":/icons/fm.svg",
     .left = 5580,
     .caption = "Files",
     .menu = MenuId::Utilities,
     .separatorAbove = "sep9",
     .menuItem = "FMopt",
     .menuText = "&File Manager",
     .shortcut = "Ctrl+F",
     .hint = "Start your file manager",
     .needsDisk = false,
     .routine = StartFileManager},
    {.menu = MenuId::Utilities,
     .menuItem = "SetWinFileOpt",
     .menuText = "Select file manager...",
     .needsDisk = false,
     .routine = ChooseFileManager},
    {.menu = MenuId::Utilities,
     .menuItem = "DrivesOpt",
     .menuText = "Drives...",
     .needsDisk = false,
     .routine = ChooseDrives},
    {.button = "btnSounds",
     .icon = "imgSounds",
     .picture = ":/icons/sounds.svg",
     .left = 6360,
     .caption = "Sounds",
     .menu = MenuId::Utilities,
     .separatorAbove = "Sep8",
     .menuItem = "SndOpt",
     .menuText = "Assign sounds...",
     .hint = "Assign sounds to Voldex events",
     .needsDisk = false,
     .routine = AssignSounds},
    {.button = "btnFixDB",
     .icon = "imgFixDB",
     .picture = ":/icons/fixdb.svg",
     .left = 7140,
     .caption = "Compact",
     .menu = MenuId::Utilities,
     .separatorAbove = "sep10",
     .menuItem = "rpropt",
     .menuText = "&Compact database",
     .shortcut = "Ctrl+C",
     .hint = "Repair and compact your Voldex database",
     .needsDisk = true,
     .routine = RepairAndCompact,
     .keyQuestion = "Repair and compact the database now?"},
    {.button = "btnHelp",
     .icon = "imgHelp",
     .picture = ":/icons/help.svg",
     .left = 7980,
     .caption = "Help",
     .menu = MenuId::Help,
     .menuItem = "helpopt",
     .menuText = "&Help with Voldex",
     .shortcut = "F1",
     .hint = "Display on-line help",
     .needsDisk = false,
     .routine = ShowHelp},
    {.menu = MenuId::Help,
     .separatorAbove = "sep2",
     .menuItem = "aboutopt",
     .menuText = "&About...",
     .needsDisk = false,
     .routine = ShowAbout},
};

} // namespace

// The span refers to the array without copying it; the array has static storage, so the span stays
// valid for the whole run.
std::span<const Menu> menus()
{
    return menuBar;
}

// Main's connections capture references to these rows, and m_askedFromKey keeps pointers to them,
// so the rows must stay in static storage; rows in a local container would leave those dangling.
// Row order sets the order of items within a menu, while a button's place comes from .left:
// Details is listed after Exit, yet at 96 dpi its 2400 twips put it 160 pixels from the left and
// Exit's 8760 put it at 584.
std::span<const Command> commands()
{
    return table;
}

// A refusal is silent: the caller gets no result and no message is shown. The keyQuestion is not
// asked here, because it belongs to the shortcut key alone; Main::eventFilter asks it and calls
// this on Yes.
void runCommand(const Command &command, Session &session, QWidget *parent)
{
    // The row count is read at each call, so no button or menu item has to be enabled or disabled
    // as disks come and go. With no rows, Add still runs because its needsDisk is false, while
    // Update returns here.
    if (!command.routine || (command.needsDisk && session.DiskData.rowCount() == 0)) {
        return;
    }
    command.routine(session, parent);
}
