#include "cli/cliinterrupt.h"

#include <atomic>

#include <signal.h>

namespace {

std::atomic<bool> interruptSeen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

struct sigaction before = {};

void noteInterrupt(int)
{
    interruptSeen.store(true);
}

} // namespace

InterruptWatch::InterruptWatch()
{
    struct sigaction watch = {};
    watch.sa_handler = noteInterrupt;
    sigemptyset(&watch.sa_mask);
    // No SA_RESTART: a wait for the terminal's answer or a FIFO's reader ends with EINTR, so the
    // command gets on to its next step. SA_RESETHAND: the second Ctrl+C is the default one.
    watch.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &watch, &before);
}

InterruptWatch::~InterruptWatch()
{
    sigaction(SIGINT, &before, nullptr);
}

bool interrupted()
{
    return interruptSeen.load();
}
