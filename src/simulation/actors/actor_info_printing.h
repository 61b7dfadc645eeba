#pragma once
// The long form of an actor's description that the console's inspection
// commands print: its flag words, movement and render settings.

class AActor;

void PrintMiscActorInfo(AActor* query);
