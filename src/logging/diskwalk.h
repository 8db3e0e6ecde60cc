#pragma once

#include "platform/medium.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class MessageBox;

// The listing rules of a diskette's folders: folders and files each in ascending order of name,
// letter case ignored; neither hidden nor system entries nor entries that could not be looked
// at; the volume label is not a file.
QList<MediumEntry> listedFolders(const QList<MediumEntry> &entries);
QList<MediumEntry> listedFiles(const QList<MediumEntry> &entries);

// An entry the walk could not read and went past: a folder that could not be listed (or, walking
// every level, one that leads back to a folder that holds it), or an entry of a visited folder
// that could not be looked at (its kind unknown).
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

// How deep the walk goes below the root.
enum class WalkDepth {
    // The root and the folders directly inside it: their folders are not visited.
    FirstLevel,
    // Every folder level. A folder that is one of the folders holding it (a link back to a
    // folder above it) is skipped, so a loop on the medium ends the walk there.
    AllLevels,
};

// The walk over a diskette: the folders of the root from the last in name order to the first,
// then the root itself. Walking every level, each folder's own folders come before it the same
// way: A:\ONE\TWO\ before A:\ONE\, A:\ONE\ before A:\. An entry that cannot be read is
// skipped, unless the folder that holds it no longer lists it: then the diskette is gone.
class DiskWalk final
{
public:
    // Lists the root of the medium, which the walk keeps. Throws MediumError when the root cannot
    // be listed.
    DiskWalk(std::unique_ptr<Medium> medium, int drive, WalkDepth depth = WalkDepth::FirstLevel);

    // The catalog paths of the folders listed so far ("A:\GAMES\", "A:\"), every one its folder
    // lists: before the walk the root and its folders, after it every folder the walk reached.
    const QStringList &folderPaths() const { return m_folderPaths; }

    // Calls visit with each visited folder's catalog path ("A:\GAMES\", the root "A:\") and its
    // files, in walk order. Throws WalkInterrupted.
    using Visit = std::function<void(const QString &filePath, const QList<MediumEntry> &files)>;
    void run(const Visit &visit);
    // Keeps what the next run() visits, once it went through: a run after it visits the same
    // folders with the same files again, without listing the medium.
    void keepVisits() { m_keepVisits = true; }
    // The files are read from this medium from now on: the same diskette, opened again.
    void readFrom(std::unique_ptr<Medium> medium) { m_medium = std::move(medium); }

    // The entries skipped so far, in walk order (by name within a folder).
    const QList<SkippedEntry> &skipped() const { return m_skipped; }
    // The medium walked, from which the files the walk lists are read.
    Medium &medium() { return *m_medium; }

    // The medium walked, for what is read beside the walk (the files that describe a folder's).
    Medium &medium() const { return *m_medium; }

private:
    // A folder of the medium as the walk reaches it.
    struct Place
    {
        QString path;     // the medium's ("GAMES/DOOM", "" for the root)
        QString filePath; // the catalog's ("A:\GAMES\DOOM\")
    };
    void visitFolder(const Place &parent, const MediumEntry &folder, const Visit &visit);
    void visitFolders(const Place &place, const QList<MediumEntry> &entries, const Visit &visit);
    // The reason to skip the folder of that identity when it is one of those holding it; empty
    // for any other, and for a folder whose identity the medium does not tell.
    QString loopReason(const QByteArray &identity) const;
    void skip(const QString &filePath, const QList<MediumEntry> &unreadable);
    void checkStillListed(const Place &parent, const MediumEntry &folder, const QString &filePath,
                          const QString &reason);

    std::unique_ptr<Medium> m_medium;
    WalkDepth m_depth;
    QString m_root;
    QList<MediumEntry> m_rootEntries;
    QStringList m_folderPaths;
    // Walking every level: the identities of the folders holding the one being read, the root's
    // first, with their catalog paths.
    QList<std::pair<QByteArray, QString>> m_holders;
    QList<SkippedEntry> m_skipped;
    bool m_keepVisits = false;
    // The visits kept by a run that went through, in walk order.
    std::optional<QList<std::pair<QString, QList<MediumEntry>>>> m_visits;
};

// Tells the user once which entries the walk skipped and why: a line "path: reason" each, the
// first 15 of them, then how many more. An update's text adds that what the catalog holds of
// them is kept.
void showSkippedEntries(MessageBox &messages, const QList<SkippedEntry> &skipped, bool update);
// Tells the user that the walk was interrupted: where, why, and that the catalog was not changed.
void showWalkInterrupted(MessageBox &messages, const WalkInterrupted &interrupted);
