#pragma once
// General console commands that belong to no game subsystem: leaving the
// program, version and text output, running console scripts, the console log
// file, errors on request, folder and lump listings and file checksums.

// Opens the console log (appending or truncating) and makes it the one the
// print sink writes to; an open log is replaced, not closed, so close it
// first. On success the first line of the log is "Log started: <time>";
// false (after printing why) when the file cannot be opened.
bool execLogfile(const char* path, bool append);
