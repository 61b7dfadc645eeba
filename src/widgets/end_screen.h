#pragma once
// The program's last step after a confirmed quit.

// Shows the game's end screen where the platform has one configured, then
// ends the program (raises CExitEvent with code 0). This platform has no
// end-screen window, so the program ends at once.
[[noreturn]] void ST_Endoom();
