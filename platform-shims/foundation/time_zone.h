#pragma once
// Local time on Linux: while TZ is unset, the C library looks at
// /etc/localtime again on every local-time conversion (a file-system call
// each time). libzip converts the time of every member when it opens an
// archive, so a base game of 100,000 members cost that many calls. Naming
// the same file in TZ lets the library read it once; the zone stays the
// one the system gives.
//
// Changes the environment: call it at the start of the process, before any
// other thread runs.
void PinLocalTimeZone();
