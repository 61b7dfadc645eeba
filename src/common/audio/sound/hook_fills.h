#pragma once
// What the sound engine fills at start-up: the engine the program and every
// test start with (GlobalSoundEngine, unless a higher layer's engine is
// there already), and the script runtime's sound values
// (ScriptResourceHooks). Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallSoundHooks();
