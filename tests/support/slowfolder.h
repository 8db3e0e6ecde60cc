#pragma once

#include "media/foldermedium.h"

#include <functional>

// A folder medium that takes its time: beforeListing runs before each listing of a folder ("" is
// the root), where a slow diskette would keep the command waiting. A test moves a stand-in clock
// on there, or acts on the windows the command shows meanwhile.
class SlowFolder final : public Medium
{
public:
    SlowFolder(const QString &root, std::function<void(const QString &folder)> beforeListing)
        : m_folder(root)
        , m_beforeListing(std::move(beforeListing))
    {}
    QList<MediumEntry> list(const QString &folder) override
    {
        m_beforeListing(folder);
        return m_folder.list(folder);
    }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_folder.open(path); }

private:
    FolderMedium m_folder;
    std::function<void(const QString &)> m_beforeListing;
};
