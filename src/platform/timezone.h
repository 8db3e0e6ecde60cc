#pragma once

// Names the system's local time zone file in TZ when TZ is unset. Without TZ the C library looks
// at /etc/localtime again on every local-time conversion (a stat and a path walk each time); with
// TZ=:/etc/localtime it reads the file once. Called by main() before the first conversion, while
// no other thread runs.
void settleLocalTimeZone();
