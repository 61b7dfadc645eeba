#pragma once
// The player class each player chose for games without deathmatch: an index
// into PlayerClasses, set when a game starts; a negative entry asks for a
// random class and is resolved before a player spawns.

extern int PlayerClassChoice[8];
