#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// One hit and the rows it stands for: a file (FileID on disk ID), or an archive entry (ItemID
// inside the archive FileID on disk ID). A result line is made from the names and taken back to
// its rows by the identities, so two disks of one name or a name longer than a line's column
// still lead to the right place.
struct SearchHit
{
    enum Kind : char { File, ZipEntry };

    Kind kind = File;
    // The file's or the entry's name, and where it lies: the disk's name for a file, the
    // archive's file name for an entry.
    QString name;
    QString container;
    qint64 diskId = 0;
    qint64 fileId = 0;
    qint64 itemId = 0; // entries only
};

// The hits of a search as they were found, held compactly: their identities, their names in
// blocks of text shared by many hits, and each disk's or archive's name once. A search that hits
// two million rows holds no string of its own per hit; a SearchHit is made only when asked for.
class SearchHits final
{
public:
    SearchHits();
    SearchHits(SearchHits &&) noexcept;
    SearchHits &operator=(SearchHits &&) noexcept;
    ~SearchHits();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    SearchHit at(qsizetype index) const;
    SearchHit::Kind kind(qsizetype index) const { return row(index).kind; }
    QStringView name(qsizetype index) const;
    QStringView container(qsizetype index) const { return m_containers.at(row(index).container); }

    // A disk's or an archive's name, which hits then name by the number returned.
    qsizetype addContainer(const QString &name);
    void append(SearchHit::Kind kind, QStringView name, qsizetype container, qint64 diskId, qint64 fileId,
                qint64 itemId);
    // The same for a hit made whole; its container is added as a name of its own.
    void append(const SearchHit &hit);

private:
    struct Row
    {
        qint64 diskId;
        qint64 fileId;
        qint64 itemId;
        quint32 nameAt;
        quint32 nameLength;
        quint32 container;
        SearchHit::Kind kind;
    };
    // Rows and names in blocks of a fixed number of rows, so that growing never copies what is
    // already there (a copy of a million rows would double the memory for a moment).
    struct Block;

    const Row &row(qsizetype index) const;

    std::vector<std::unique_ptr<Block>> m_blocks;
    QStringList m_containers;
    qsizetype m_size = 0;
};
