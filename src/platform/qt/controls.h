#pragma once

class QFrame;
class QHBoxLayout;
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
