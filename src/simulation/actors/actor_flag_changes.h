#pragma once
// Flag changes by name on live actors.

#include "utility/fstring.h"

class AActor;

// name is "FLAG" or "Class.FLAG"; false for an unknown flag (reported with
// printerror). Also keeps the level's totals and the world links right.
bool ModActorFlag(AActor* actor, const FString& flagname, bool set, bool printerror = true);
