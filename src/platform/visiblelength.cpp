/*
 * Finds grapheme boundaries in one place, so that counting and cutting agree on what a character
 * is.
 */
#include "platform/visiblelength.h"

#include <QTextBoundaryFinder>

QList<qsizetype> characterBounds(const QString &text)
{
    // The leading 0 stays even for empty text, so the list is one longer than the character count.
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) {
        bounds.append(finder.position());
    }
    return bounds;
}

qsizetype visibleLength(const QString &text)
{
    return characterBounds(text).size() - 1;
}

QString visibleLeft(const QString &text, qsizetype characters)
{
    const QList<qsizetype> bounds = characterBounds(text);
    return characters < bounds.size() - 1 ? text.first(bounds.at(characters)) : text;
}
