#pragma once
// The long form of an actor's description that the console's inspection
// commands print: its flag words with their names, bounce, render style,
// special, position, speed, scale, relations and state.

class AActor;

// Nothing for null.
void PrintMiscActorInfo(AActor* query);
