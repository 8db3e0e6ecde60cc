#pragma once

#include "media/foldermedium.h"

#include <functional>
#include <optional>

// A folder medium that fails when the named folder ("" is the root) is listed, as an unreadable
// folder does; takenOutAt makes one that fails every listing from then on, as a diskette taken
// out there does. With whenDropped, it runs that as it goes, as a diskette taken out after it was
// read.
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
    static std::unique_ptr<FailingFolder> takenOutAt(const QString &root, const QString &folder)
    {
        auto medium = std::make_unique<FailingFolder>(root, folder);
        medium->m_staysGone = true;
        return medium;
    }
    QList<MediumEntry> list(const QString &folder) override
    {
        if (m_gone || folder == m_failing) {
            m_gone = m_staysGone;
            throw MediumError(QStringLiteral("Input/output error"));
        }
        return m_folder.list(folder);
    }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_folder.open(path); }
    QByteArray folderIdentity(const QString &folder) override { return m_folder.folderIdentity(folder); }

private:
    FolderMedium m_folder;
    std::optional<QString> m_failing;
    std::function<void()> m_whenDropped;
    bool m_staysGone = false;
    bool m_gone = false;
};
