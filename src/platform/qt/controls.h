#pragma once

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

#include <initializer_list>

// The controls the windows share, made alike everywhere. Callers place them.

// A push button with the given object name and caption. It never becomes the window's default
// button by itself, so Enter in a text box or a list presses nothing.
QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent);

// A raised panel that groups controls.
QFrame *panel(const QString &name, QWidget *parent);

// A row of buttons against the right edge, in the given order; parent, when given, owns the row.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *parent = nullptr);

// Limits the box to `characters` characters as the user sees them: a letter with its accent marks,
// an emoji or a flag counts once however many UTF-16 units it takes (QLineEdit's own maxLength
// counts units, and cut an emoji in half). What goes past the limit is cut off the text just typed
// or pasted, so a further character at the limit is refused.
void limitVisibleLength(QLineEdit *box, int characters);
