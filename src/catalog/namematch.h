#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// How a listing finds its catalogued names again when the medium may list them in another letter
// case than it did before (a FAT diskette mounted with other options lists README.TXT as
// readme.txt). A name listed now is first the catalogued name it equals exactly; failing that, a
// catalogued name that differs from it only in letter case, every letter compared by its
// case-folded form ("É.TXT" and "é.txt" too). A catalogued name the listing also holds exactly is
// that name's own and is never taken for another, so on a case-sensitive medium readme.txt and
// README.TXT stay two.
class NameMatch final
{
public:
    struct Row
    {
        qint64 id = 0;
        QString name;
    };

    // rows: the catalogued names, in the order they are preferred in (the first added first);
    // listed: every name the listing holds now.
    NameMatch(const QList<Row> &rows, const QStringList &listed);

    // The row of a listed name: the first row of exactly this name; otherwise the first row not
    // yet taken whose name differs only in letter case and is not listed itself, which is then
    // taken; nothing for a name met for the first time.
    std::optional<qint64> take(const QString &name);

private:
    QHash<QString, qint64> m_exact;
    // By case-folded name, the rows a listed name of another letter case may take, in order.
    QHash<QString, QList<qint64>> m_otherCase;
};

// The names that differ from name only in letter case and that are not listed themselves: the
// catalogued folders "A:\GAMES\" the listing's "A:\games\" is, when "A:\GAMES\" is not listed too.
QStringList otherCases(const QString &name, const QStringList &catalogued, const QStringList &listed);
