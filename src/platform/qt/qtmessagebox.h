#pragma once

#include "platform/messagebox.h"

// Message boxes shown with QMessageBox, parented to the active window.
class QtMessageBox final : public MessageBox
{
public:
    Answer show(const QString &text, int code, const QString &title) override;
};
