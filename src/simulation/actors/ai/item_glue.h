#pragma once
// The calls between the engine's actor code and the item, morph and drop
// behaviour that scripts define.

class AActor;
class PClass;
using PClassActor = PClass;

// Makes a dying actor passable and drops what it carries (with drop).
void A_Unblock(AActor* actor, bool drop);
// The dropped actor, or null when nothing was dropped.
AActor* P_DropItem(AActor* source, PClassActor* type, int amount, int chance);
bool P_MorphActor(AActor* activator, AActor* victim, PClassActor* playerclass, PClassActor* monsterclass,
	int duration, int style, PClassActor* morphflash, PClassActor* unmorphflash);
bool P_UnmorphActor(AActor* activator, AActor* morphed, int flags, bool force);
// The item leaves its owner and the game as its class says (the scripts'
// DepleteOrDestroy); a class without one is destroyed.
void DepleteOrDestroy(AActor* item);
// toucherOut, when given, receives the actor that finally took the item.
bool CallTryPickup(AActor* item, AActor* toucher, AActor** toucherOut = nullptr);
