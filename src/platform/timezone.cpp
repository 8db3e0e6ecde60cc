/*
 * Sets TZ with setenv()'s overwrite flag at 0, so an existing value stays.
 */
#include "platform/timezone.h"

#include <cstdlib>

void settleLocalTimeZone()
{
    ::setenv("TZ", ":/etc/localtime", 0);
}
