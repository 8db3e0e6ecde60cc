#pragma once

class QColor;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRect;
class QString;
class QWidget;

#include <QPalette>

#include <initializer_list>

// The controls the windows share, made alike everywhere. Callers place them, or give the place.

// Gives a control its name, the one the windows and their tests find it by, and its accessible
// name: the caption a screen reader says, without the & that marks the access key.
void nameControl(QWidget *control, const QString &name, const QString &caption);

// The control, named as nameControl does, for naming it where it is made.
template <typename Control>
Control *named(Control *control, const QString &name, const QString &caption)
{
    nameControl(control, name, caption);
    return control;
}

// A push button with the given object name and caption. It never becomes the window's default
// button by itself, so Enter in a text box or a list presses nothing.
QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent);

// The same button at a fixed place on its parent, in pixels (see TwipsLayout).
QPushButton *commandButton(const QString &name, const QString &caption, const QRect &place, QWidget *parent);

// A raised panel that groups controls.
QFrame *panel(const QString &name, QWidget *parent);

// A row of buttons against the right edge, in the given order; parent, when given, owns the row.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *parent = nullptr);

// Limits the box to `characters` characters as the user sees them: a letter with its accent marks,
// an emoji or a flag counts once however many UTF-16 units it takes (QLineEdit's own maxLength
// counts units, and cut an emoji in half). What goes past the limit is cut off the text just typed
// or pasted, so a further character at the limit is refused.
void limitVisibleLength(QLineEdit *box, int characters);

// Under a light desktop palette, the given grey for the widget's background roles and black text
// on it, as the program's windows always looked; under a dark one (whose window colour is dark)
// the widget keeps the desktop's own colours, which are made to be read together.
void greyOnLightPalette(QWidget *widget, std::initializer_list<QPalette::ColorRole> backgrounds, const QColor &grey);
