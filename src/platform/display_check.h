#pragma once
// Whether a window can be seen. Where no display can be opened (no DISPLAY:
// a terminal over ssh, a session without a desktop), SDL's video starts on
// its offscreen driver, which shows nothing: a program would run there
// unseen until it is killed. It says so instead and ends, unless offscreen
// was asked for (SDL_VIDEODRIVER=offscreen, as the tests and timed runs do).

#include <string>

// Once SDL's video has started: "" when its driver shows windows or was
// asked for by SDL_VIDEODRIVER; otherwise why nothing can be seen (the
// drivers SDL tried before it fell back, and what DISPLAY holds).
std::string I_UnseenVideoReason();

// Once SDL's video has started: whether its driver shows windows to someone
// (not the offscreen or dummy drivers, whether asked for or not).
bool I_VideoShowsWindows();

// "No display could be opened (<reason>): set DISPLAY, or use -nodraw or
// -timedemo for a run without a window".
std::string I_NoDisplayMessage(const std::string& reason);

// Starts SDL's video when it has not started, asks I_UnseenVideoReason and
// stops it again when it started it here: "" when a window can be seen,
// otherwise the message of I_NoDisplayMessage (SDL's error when its video
// does not start at all).
std::string I_CheckDisplay();
