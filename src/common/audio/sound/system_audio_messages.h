#pragma once

// The system's audio libraries write their complaints straight to the
// terminal: on a machine without a sound card ALSA alone prints nine lines
// for one failed open, and OpenAL Soft one more, before the engine says in
// one line that it goes on without sound. Called before the first device is
// opened, this sends ALSA's messages to the developer messages (`developer`
// 2 shows them) and turns OpenAL Soft's log off unless ALSOFT_LOGLEVEL is
// set. Once per process; later calls do nothing.
void QuietSystemAudioMessages();
