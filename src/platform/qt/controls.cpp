/*
 * Builds and adjusts the widgets the program's windows share: names, buttons, panels, button rows,
 * text limits and colours. Both button makers go through the same naming step, and the one with a
 * place only adds the geometry. The text limit works as a validator that shortens the input
 * instead of rejecting it.
 */
#include "platform/qt/controls.h"

#include "platform/visiblelength.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace {

class VisibleLengthLimit final : public QValidator
{
public:
    VisibleLengthLimit(int characters, QObject *parent)
        : QValidator(parent)
        , m_characters(characters)
    {}

    State validate(QString &input, int &pos) const override
    {
        const QList<qsizetype> bounds = characterBounds(input);
        // The last bound is the text's end, not a character, hence the 1 taken off.
        const qsizetype excess = bounds.size() - 1 - m_characters;
        if (excess <= 0) {
            return Acceptable;
        }
        // The cursor stands after what was just typed or pasted: cut that first, from its end.
        const auto atCursor = std::upper_bound(bounds.cbegin(), bounds.cend(), qsizetype(pos)) - 1;
        const qsizetype cursorIndex = atCursor - bounds.cbegin();
        // With a limit of 3, typing x after the a of "abc" gives "axbc" and pos 2: excess 1,
        // cursorIndex 2, so the cut runs from 1 to 2 and leaves "abc". The min stops the cut at
        // the text's start when fewer characters than the excess precede the cursor.
        const qsizetype cutFrom = bounds.at(cursorIndex - std::min(excess, cursorIndex));
        input.remove(cutFrom, *atCursor - cutFrom);
        pos = int(cutFrom);
        // A cut can join what stood on either side of it into one character, or leave too many.
        input = visibleLeft(input, m_characters);
        // The second cut may have shortened the text to before the cursor.
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }

private:
    int m_characters;
};

} // namespace

void nameControl(QWidget *control, const QString &name, const QString &caption)
{
    control->setObjectName(name);
    control->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = named(new QPushButton(caption, parent), name, caption);
    button->setAutoDefault(false);
    return button;
}

QPushButton *commandButton(const QString &name, const QString &caption, const QRect &place, QWidget *parent)
{
    QPushButton *button = commandButton(name, caption, parent);
    button->setGeometry(place);
    return button;
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *parent)
{
    // A layout made with a parent becomes that widget's own layout; without one, the caller has to
    // add the row to another layout.
    auto *row = parent ? new QHBoxLayout(parent) : new QHBoxLayout;
    // Added first, the stretch takes the spare width and pushes the buttons right.
    row->addStretch();
    for (QWidget *button : buttons) {
        row->addWidget(button);
    }
    return row;
}

void limitVisibleLength(QLineEdit *box, int characters)
{
    // setValidator takes no ownership, so the box is made the validator's parent and deletes it.
    box->setValidator(new VisibleLengthLimit(characters, box));
}

void greyOnLightPalette(QWidget *widget, std::initializer_list<QPalette::ColorRole> backgrounds, const QColor &grey)
{
    QPalette colours = widget->palette();
    // Lightness runs from 0 to 255, so 128 splits dark from light.
    if (colours.color(QPalette::Window).lightness() < 128) {
        return;
    }
    for (const QPalette::ColorRole role : backgrounds) {
        colours.setColor(role, grey);
    }
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        colours.setColor(role, Qt::black);
    }
    widget->setPalette(colours);
}
