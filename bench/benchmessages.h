#pragma once

// The message boxes of a benchmark's flows, written to standard error and answered Ok: a
// benchmark that shows one has met what it did not expect, and says so beside its figures.

#include "platform/messagebox.h"

#include <cstdio>

class PrintedMessages final : public MessageBox
{
public:
    Answer show(const QString &text, int, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return Ok;
    }
};
