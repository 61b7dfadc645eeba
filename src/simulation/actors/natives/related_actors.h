#pragma once
// Damage, kill, removal and revival of the actors related to one: itself,
// its target, tracer and master, its children (whose master it is) and its
// siblings (the others with the same master).

#include "utility/name.h"

class AActor;
class PClass;

enum : int
{
	DMSS_FOILINVUL = 0x1,
	DMSS_AFFECTARMOR = 0x2,
	DMSS_KILL = 0x4,
	DMSS_NOFACTOR = 0x8,
	DMSS_FOILBUDDHA = 0x10,
	DMSS_NOPROTECT = 0x20,
	DMSS_EXFILTER = 0x40,
	DMSS_EXSPECIES = 0x80,
	DMSS_EITHER = 0x100,
	DMSS_INFLICTORDMGTYPE = 0x200,
};

enum : int
{
	KILS_FOILINVUL = 0x1,
	KILS_KILLMISSILES = 0x2,
	KILS_NOMONSTERS = 0x4,
	KILS_FOILBUDDHA = 0x8,
	KILS_EXFILTER = 0x10,
	KILS_EXSPECIES = 0x20,
	KILS_EITHER = 0x40,
};

enum : int
{
	RMVF_MISSILES = 0x1,
	RMVF_NOMONSTERS = 0x2,
	RMVF_MISC = 0x4,
	RMVF_EVERYTHING = 0x8,
	RMVF_EXFILTER = 0x10,
	RMVF_EXSPECIES = 0x20,
	RMVF_EITHER = 0x40,
};

enum class EActorRelation
{
	Self,
	Target,
	Tracer,
	Master,
	Children,
	Siblings,
};

// The actor's species: its own when set, else the name of its topmost class
// below the root actor class.
FName ActorSpecies(const AActor* actor);

// Whether victim passes a class and species filter. exclude bits reverse
// either test; either lets one passing test do.
bool FilterRelative(const AActor* victim, const PClass* filter, FName species, bool excludeClass,
	bool excludeSpecies, bool either);

struct FRelativeDamage
{
	int amount = 0;
	FName damageType = NAME_None;
	int flags = 0;
	PClass* filter = nullptr;
	FName species = NAME_None;
	int sourceSelector = 0;
	int inflictorSelector = 0;
};
void DamageRelatives(AActor* self, EActorRelation relation, const FRelativeDamage& damage);

struct FRelativeKill
{
	FName damageType = NAME_None;
	int flags = 0;
	PClass* filter = nullptr;
	FName species = NAME_None;
	int sourceSelector = 0;
	int inflictorSelector = 0;
};
void KillRelatives(AActor* self, EActorRelation relation, const FRelativeKill& kill);

// Children and siblings are only removed dead unless removeAll is set.
void RemoveRelatives(AActor* self, EActorRelation relation, bool removeAll, int flags, PClass* filter, FName species);
// A_Remove: the actor the selector yields.
void A_Remove(AActor* self, int selector, int flags, PClass* filter, FName species);

void RaiseRelatives(AActor* self, EActorRelation relation, int flags);
