#pragma once

// Runs the engine's start-up as far as it is built and returns the process's
// exit status.
int I_Main(int argc, char** argv);
