#pragma once

#include <QString>

// Modal message boxes. The code combines an icon and a set of buttons, as the system's texts
// and questions are specified: 16 stop + OK, 48 exclamation + OK, 64 information + OK,
// 36 question + Yes/No, and the OK/Cancel forms (an icon plus OkCancel). SecondDefault added makes
// the second button (No, Cancel) the one Enter presses.
class MessageBox
{
public:
    enum Buttons : int { OkOnly = 0, OkCancel = 1, YesNo = 4 };
    enum Icon : int { Stop = 16, Question = 32, Exclamation = 48, Information = 64 };
    enum Default : int { SecondDefault = 256 };
    enum Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~MessageBox() = default;

    // Shows the box and returns the button pressed. Lines of the text are separated by "\n".
    virtual Answer show(const QString &text, int code, const QString &title) = 0;
};

// The program's name: the title of the boxes that speak for the program itself.
inline QString programTitle()
{
    return QStringLiteral("Voldex");
}

// Reports a failure that ends what the user asked for (the catalog's engine refused, a setting was
// not written, a medium could not be read): its text under the program's name, with the stop icon.
inline void showFailure(MessageBox &messages, const QString &text)
{
    messages.show(text, MessageBox::Stop, programTitle());
}
