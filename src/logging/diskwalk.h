#pragma once

#include "platform/medium.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MessageBox;

// The listing rules of a diskette's folders: folders and files each in ascending order of name,
// letter case ignored; neither hidden nor system entries nor entries that could not be looked
// at; the volume label is not a file.
QList<MediumEntry> listedFolders(const QList<MediumEntry> &entries);
QList<MediumEntry> listedFiles(const QList<MediumEntry> &entries);

// An entry the walk could not read and went past: a folder of the root that could not be listed,
// or an entry of a visited folder that could not be looked at (its kind unknown).
struct SkippedEntry
{
    QString filePath; // the catalog path of the folder that holds it ("A:\", "A:\GAMES\")
    QString name;
    bool folder = false;
    QString reason; // the system's text

    // "A:\GAMES\" for a folder, "A:\GAMES\L1" for an entry.
    QString path() const;
};

// The diskette stopped answering in the middle of the walk (taken out): the catalog path of the
// folder being read and the system's text.
struct WalkInterrupted
{
    QString filePath;
    QString reason;
};

// The walk over a diskette: the folders of the root from the last in name order to the first,
// then the root itself. Folders inside those folders are not visited. An entry that cannot be
// read is skipped, unless the root no longer lists it: then the diskette is gone.
class DiskWalk final
{
public:
    // Lists the root of the medium, which the walk keeps. Throws MediumError when the root cannot
    // be listed.
    DiskWalk(std::unique_ptr<Medium> medium, int drive);

    // The folders of the root the walk visits.
    qsizetype folderCount() const { return m_folders.size(); }
    // The catalog paths of the root's folders and of the root ("A:\GAMES\", "A:\"), every one the
    // root lists.
    QStringList folderPaths() const;

    // Calls visit with each visited folder's catalog path ("A:\GAMES\", the root "A:\") and its
    // files, in walk order. Throws WalkInterrupted.
    using Visit = std::function<void(const QString &filePath, const QList<MediumEntry> &files)>;
    void run(const Visit &visit);

    // The entries skipped so far, in walk order (by name within a folder).
    const QList<SkippedEntry> &skipped() const { return m_skipped; }
    // The medium walked, from which the files the walk lists are read.
    Medium &medium() { return *m_medium; }

private:
    void skip(const QString &filePath, const QList<MediumEntry> &unreadable);
    void checkStillListed(const MediumEntry &folder, const QString &filePath, const QString &reason);

    std::unique_ptr<Medium> m_medium;
    QString m_root;
    QList<MediumEntry> m_folders;
    QList<MediumEntry> m_rootEntries;
    QList<SkippedEntry> m_skipped;
};

// Tells the user once which entries the walk skipped and why: a line "path: reason" each, the
// first 15 of them, then how many more. An update's text adds that what the catalog holds of
// them is kept.
void showSkippedEntries(MessageBox &messages, const QList<SkippedEntry> &skipped, bool update);
// Tells the user that the walk was interrupted: where, why, and that the catalog was not changed.
void showWalkInterrupted(MessageBox &messages, const WalkInterrupted &interrupted);
