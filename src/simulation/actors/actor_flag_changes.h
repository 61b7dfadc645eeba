#pragma once
// Flag changes on actors: by record on class defaults, by name on live
// actors. The flag tables they read are the world's (world/actor_flags.h).

#include "utility/fstring.h"

class AActor;
struct FFlagDef;

// Sets or clears the record's mask in its word; only records with a word.
void ModActorFlag(AActor* actor, const FFlagDef& flag, bool set);

// name is "FLAG" or "Class.FLAG"; false for an unknown flag (reported with
// printerror). Also keeps the level's totals and the world links right.
bool ModActorFlag(AActor* actor, const FString& flagname, bool set, bool printerror = true);
