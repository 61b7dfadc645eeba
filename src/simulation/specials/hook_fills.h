#pragma once
// The specials' part of movement's table (ContactCalls): the line
// activations and specials movement starts when something crosses, touches
// or uses a line. Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallSpecialsHooks();
