#pragma once
// What the console's inspection commands share: the actor the player aims
// at, and the short descriptions and inventory listings of an actor.

class AActor;

// The actor the console player's pawn aims at along its yaw, up to 2048
// units; alsoNonShootable also finds actors that cannot be shot. Null for
// none, and always null while no aiming service is installed.
AActor* C_AimLine(bool alsoNonShootable);
// "Player=..., Class=..., Health=..., Spawnhealth=..."; verbose adds the long
// description.
void C_PrintInfo(AActor* actor, bool verbose);
// The actor's inventory chain with amounts; null prints "No target found!".
void C_PrintInv(AActor* actor);

using ActorFilter = bool (*)(AActor* actor);
// Lists (or only counts) the level's actors that pass the filter and the
// typed restriction: an actor class (exactly that class), a thing id, or
// nothing.
void ListMatchingActors(ActorFilter filter, const char* argument, bool countOnly);
