#pragma once

#include <QList>
#include <QString>

// Text counted as the user sees it: a letter with its accent marks, an emoji or a flag is one
// character however many UTF-16 units it takes (the grapheme clusters of Unicode's text
// segmentation). Limits on names the user gives count these, in the windows and on the command
// line alike.

// Where each character the user sees begins, and the text's end.
QList<qsizetype> characterBounds(const QString &text);

// How many characters the user sees in the text.
qsizetype visibleLength(const QString &text);

// The text's first `characters` characters as the user sees them, never half of one.
QString visibleLeft(const QString &text, qsizetype characters);
