#pragma once
// The engine's entry function: it prepares the process (clock, argument list,
// class registry), runs the game and returns the process's exit status.

int I_Main(int argc, char** argv);
