#pragma once
// What the sound of the world fills at start-up: the engine the program
// plays with (GlobalSoundEngine), over the one the sound code starts with,
// and the sound of a shut lock (KeyLockFeedback). Called once at start-up
// with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

void InstallWorldSoundHooks();

// Its part in the file of the lock's sound.
void FillLockSound();
