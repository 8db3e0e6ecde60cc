#pragma once

#include <span>

class QWidget;
class Session;

// A command's routine: it works on the session's current disk and file, and opens its windows
// over parent, the main window (centred with CenterForm and shown modally).
using CommandRoutine = void (*)(Session &session, QWidget *parent);

enum class MenuId { Disk, Utilities, Help };

struct Menu
{
    MenuId id;
    const char *name;
    const char *title;
};

// One user command, reached from a toolbar button, a menu item or both. The toolbar and the
// menu bar are built from these rows.
struct Command
{
    // The toolbar button (nullptr: none), its picture and resource, its left edge in twips.
    const char *button = nullptr;
    const char *icon = nullptr;
    const char *picture = nullptr;
    int left = 0;
    const char *caption = nullptr;
    // The menu item, the separator line above it (nullptr: none) and the item's shortcut.
    MenuId menu = MenuId::Disk;
    const char *separatorAbove = nullptr;
    const char *menuItem = nullptr;
    const char *menuText = nullptr;
    const char *shortcut = nullptr;
    // Shown in the status bar while the pointer moves over the button.
    const char *hint = nullptr;
    // Does nothing while the catalog holds no disk.
    bool needsDisk = false;
    // nullptr: the command does nothing yet.
    CommandRoutine routine = nullptr;
    // Asked (Yes/No) before the routine runs from the shortcut key, which is easily pressed by
    // mistake; nullptr: the key runs it at once, as the menu item does.
    const char *keyQuestion = nullptr;
};

// The menus of the menu bar, in order.
std::span<const Menu> menus();
// Every command, in the order of their menu items.
std::span<const Command> commands();

// Runs the command's routine, unless it needs a disk and the disk view holds none.
void runCommand(const Command &command, Session &session, QWidget *parent);
