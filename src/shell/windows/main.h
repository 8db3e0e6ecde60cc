#pragma once

#include "platform/twips.h"

#include <QHash>
#include <QMainWindow>

class CatalogGrid;
class CatalogView;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class Session;
struct Command;

// The main window: the toolbar, the disk grid above the current disk's file grid, a
// description box under each, the ZIP indicator and the status bar, with the menu bar above.
// It shows the session's two views and status line and hands what the user does to them and
// to the command routines; it holds no catalog logic of its own.
class Main final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Main)

public:
    explicit Main(Session &session, QWidget *parent = nullptr);
    ~Main() override;

    // The status bar's text and display mode (1 while the start-up date shows, 0 otherwise).
    void setStatus(const QString &text, int displayMode);
    int statusDisplayMode() const;

    // Opens where it was and as large as it was when last closed (voldex.ini, [Window]), at first
    // at 9780 x 7380 twips, or maximized on a screen 640 pixels wide; the panes of the splitter
    // between the disk and file grids keep their sizes the same way.
    void applyStartupGeometry();
    // Writes the window's place and the splitter's sizes to voldex.ini.
    void saveWindowPlace();
    // Shows ZipOn when the current file's archive entries are logged, ZipOff otherwise.
    void RefreshZipLight();
    // The line under the disk's description: its label and serial, as the medium gave them.
    void RefreshVolumeLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void layOut(QWidget *toolbar);
    void fitOuterSize();
    void bindGrid(CatalogGrid *grid, CatalogView &view, QPlainTextEdit *box);
    void buildToolbar(QWidget *client);
    void buildMenus();
    void watchMoves(QWidget *widget);

    Session &m_session;
    const TwipsLayout m_twips;
    QWidget *m_client;
    CatalogGrid *m_grdDisks;
    QPlainTextEdit *m_txtDisk;
    QLabel *m_lblVolume;
    CatalogGrid *m_grdFiles;
    QPlainTextEdit *m_txtFile;
    QLabel *m_lblZip;
    QLabel *m_ZipLight;
    QLabel *m_ZipOn;
    QLabel *m_ZipOff;
    QLabel *m_StatBar;
    QSplitter *m_splitter = nullptr;
    // What only holds the controls in their places: the pointer over it is over the background.
    QList<const QWidget *> m_background;
    // The first start's outer size is set again once the window is shown in its frame.
    bool m_firstPlace = false;
    // The menu items whose shortcut key asks before the command runs.
    QHash<const QObject *, const Command *> m_askedFromKey;
};

// Start-up: reads the settings, opens (or first makes) the catalog, shows the main window with
// today's date in the status bar and plays StartProgram. When the settings file cannot be read, or
// the catalog cannot be opened, what is wrong (naming the file) is shown and nullptr returned: the
// program then ends, the file left as it was.
std::unique_ptr<Main> StartProgram(Session &session);
