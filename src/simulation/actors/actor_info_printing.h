#pragma once
// The long form of an actor's description that the console's inspection
// commands print: its flag words with their names, bounce, render style,
// special, position, speed, scale, relations and state.

class AActor;

// Nothing for null.
void PrintMiscActorInfo(AActor* query);

// The script name of a flag bit of the flag word at that offset in the
// actor ("(unknown)" for a bit without one). The definition front end, which
// owns the flag tables, fills it at start-up; unset, the dump lists no names.
extern const char* (*ActorFlagNameHook)(unsigned flagbit, int flagoffset);
