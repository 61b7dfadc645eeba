#pragma once
// The game's forms of the compiler's built-in natives: line specials called
// by name from scripts, and object creation with `new`, which the game
// restricts for actors and thinkers.

class AActor;
class DObject;
class PClass;

// Runs special on the level scripts act on, without a line, front side.
// With no level loaded (menus and other UI code) nothing runs and the
// result is 0.
int BuiltinCallLineSpecial(int special, AActor* activator, int arg1, int arg2, int arg3, int arg4, int arg5);

// Creates an object of cls for `new`; outerside is the caller's scope
// plus one (0: no scope check), compatible set for old units.
DObject* BuiltinNewDoom(PClass* cls, int outerside, int compatible);
