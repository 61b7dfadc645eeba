#pragma once
// Build version texts, fixed at build time from the source revision.

// git's revision description: tag-N-g followed by 9 hexadecimal digits.
const char* GetGitDescription();
// The full commit hash, 40 lower-case hexadecimal digits.
const char* GetGitHash();
// The commit time, "YYYY-MM-DD HH:MM:SS +HHMM".
const char* GetGitTime();
// The version shown to users.
const char* GetVersionString();
