#pragma once

#include "media/foldermedium.h"

#include <functional>
#include <optional>

// A folder medium that fails when the named folder ("" is the root) is listed, as a diskette taken
// out or unreadable does; with whenDropped, it runs that as it goes, as a diskette taken out after
// it was read.
class FailingFolder final : public Medium
{
public:
    FailingFolder(const QString &root, std::optional<QString> failing, std::function<void()> whenDropped = {})
        : m_folder(root)
        , m_failing(std::move(failing))
        , m_whenDropped(std::move(whenDropped))
    {}
    ~FailingFolder() override
    {
        if (m_whenDropped) {
            m_whenDropped();
        }
    }
    QList<MediumEntry> list(const QString &folder) override
    {
        if (folder == m_failing) {
            throw MediumError(QStringLiteral("Input/output error"));
        }
        return m_folder.list(folder);
    }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_folder.open(path); }

private:
    FolderMedium m_folder;
    std::optional<QString> m_failing;
    std::function<void()> m_whenDropped;
};
