// The damage, kill, remove and raise natives of an actor's relatives.

#include "simulation/actors/natives/related_actors.h"

#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/actors/states/pointer_selectors.h"

FName ActorSpecies(const AActor* actor)
{
	if (actor->Species != NAME_None)
	{
		return actor->Species;
	}
	const PClass* topmost = actor->GetClass();
	const PClass* root = RUNTIME_CLASS(AActor);
	while (topmost->ParentClass != nullptr && topmost->ParentClass != root)
	{
		topmost = topmost->ParentClass;
	}
	return topmost->TypeName();
}

bool FilterRelative(const AActor* victim, const PClass* filter, FName species, bool excludeClass,
	bool excludeSpecies, bool either)
{
	const bool classPass = filter == nullptr || ((victim->GetClass() == filter) != excludeClass);
	const bool speciesPass = species == NAME_None || ((ActorSpecies(victim) == species) != excludeSpecies);
	return either ? (classPass || speciesPass) : (classPass && speciesPass);
}

namespace
{

// Children and siblings in the order of the level's thinker lists; the
// list is taken before any victim is touched, because removal and death
// change the lists being walked.
template<class Visit>
void ForEachRelative(AActor* self, EActorRelation relation, Visit&& visit)
{
	switch (relation)
	{
	case EActorRelation::Self:
		visit(self);
		return;
	case EActorRelation::Target:
		if (AActor* target = self->target.Get())
		{
			visit(target);
		}
		return;
	case EActorRelation::Tracer:
		if (AActor* tracer = self->tracer.Get())
		{
			visit(tracer);
		}
		return;
	case EActorRelation::Master:
		if (AActor* master = self->master.Get())
		{
			visit(master);
		}
		return;
	case EActorRelation::Children:
	case EActorRelation::Siblings:
		break;
	}
	AActor* parent = relation == EActorRelation::Children ? self : self->master.Get();
	if (parent == nullptr || self->Level == nullptr)
	{
		return;
	}
	TArray<AActor*> relatives;
	TThinkerIterator<AActor> iterator(self->Level);
	while (AActor* mobj = iterator.Next())
	{
		if (mobj != self && mobj->master.Get() == parent)
		{
			relatives.Push(mobj);
		}
	}
	for (AActor* relative : relatives)
	{
		if (!(relative->Flags & FlagDestroyed))
		{
			visit(relative);
		}
	}
}

void DamageOne(AActor* victim, AActor* inflictor, AActor* source, const FRelativeDamage& damage)
{
	const int flags = damage.flags;
	if (!FilterRelative(victim, damage.filter, damage.species, flags & DMSS_EXFILTER, flags & DMSS_EXSPECIES,
			flags & DMSS_EITHER))
	{
		return;
	}
	int amount = damage.amount;
	if (flags & DMSS_KILL)
	{
		amount += victim->health;
	}
	if (amount > 0)
	{
		const FName type = (flags & DMSS_INFLICTORDMGTYPE) && inflictor != nullptr ? inflictor->DamageType : damage.damageType;
		int damageFlags = 0;
		if (flags & DMSS_NOPROTECT)
		{
			damageFlags |= 0x100;
		}
		if (!(flags & DMSS_AFFECTARMOR) || (flags & DMSS_KILL))
		{
			damageFlags |= 0x1;
		}
		if (flags & DMSS_FOILINVUL)
		{
			damageFlags |= 0x40;
		}
		if (flags & DMSS_FOILBUDDHA)
		{
			damageFlags |= 0x80;
		}
		if (flags & (DMSS_KILL | DMSS_NOFACTOR))
		{
			damageFlags |= 0x10;
		}
		P_DamageMobj(victim, inflictor, source, amount, type, damageFlags);
	}
	else if (amount < 0)
	{
		P_GiveBody(victim, -amount, 0);
	}
}

void KillOne(AActor* victim, AActor* inflictor, AActor* source, const FRelativeKill& kill)
{
	const int flags = kill.flags;
	if (!FilterRelative(victim, kill.filter, kill.species, flags & KILS_EXFILTER, flags & KILS_EXSPECIES,
			flags & KILS_EITHER))
	{
		return;
	}
	if ((flags & KILS_KILLMISSILES) && (victim->flags & MF_MISSILE))
	{
		const bool invulnerable = (victim->flags2 & MF2_INVULNERABLE) && !(flags & KILS_FOILINVUL);
		const bool buddha = (victim->flags7 & MF7_BUDDHA) && !(flags & KILS_FOILBUDDHA);
		if (!invulnerable && !buddha && !(victim->flags5 & MF5_NODAMAGE))
		{
			P_ExplodeMissile(victim, nullptr, nullptr, false, NAME_None);
		}
	}
	if (flags & KILS_NOMONSTERS)
	{
		return;
	}
	int damageFlags = 0x11;
	if (flags & KILS_FOILINVUL)
	{
		damageFlags |= 0x40;
	}
	if (flags & KILS_FOILBUDDHA)
	{
		damageFlags |= 0x80;
	}
	P_DamageMobj(victim, inflictor, source, victim->health, kill.damageType, damageFlags);
}

// Each condition that holds removes again: removal of a removed actor is a
// no-op of the removal service, and the order is what older definitions
// were written against.
void RemoveOne(AActor* victim, int flags, PClass* filter, FName species)
{
	if (!FilterRelative(victim, filter, species, flags & RMVF_EXFILTER, flags & RMVF_EXSPECIES, flags & RMVF_EITHER))
	{
		return;
	}
	const bool monster = (victim->flags3 & MF3_ISMONSTER) != 0;
	const bool missile = (victim->flags & MF_MISSILE) != 0;
	if (flags & RMVF_EVERYTHING)
	{
		P_RemoveThing(victim);
	}
	if ((flags & RMVF_MISC) && !(monster && missile))
	{
		P_RemoveThing(victim);
	}
	if (!(flags & RMVF_NOMONSTERS) && monster)
	{
		P_RemoveThing(victim);
	}
	if ((flags & RMVF_MISSILES) && missile)
	{
		P_RemoveThing(victim);
	}
}

}

void DamageRelatives(AActor* self, EActorRelation relation, const FRelativeDamage& damage)
{
	AActor* source = COPY_AAPTR(self, damage.sourceSelector);
	AActor* inflictor = COPY_AAPTR(self, damage.inflictorSelector);
	ForEachRelative(self, relation, [&](AActor* victim) { DamageOne(victim, inflictor, source, damage); });
}

void KillRelatives(AActor* self, EActorRelation relation, const FRelativeKill& kill)
{
	AActor* source = COPY_AAPTR(self, kill.sourceSelector);
	AActor* inflictor = COPY_AAPTR(self, kill.inflictorSelector);
	ForEachRelative(self, relation, [&](AActor* victim) { KillOne(victim, inflictor, source, kill); });
}

void RemoveRelatives(AActor* self, EActorRelation relation, bool removeAll, int flags, PClass* filter, FName species)
{
	const bool group = relation == EActorRelation::Children || relation == EActorRelation::Siblings;
	ForEachRelative(self, relation, [&](AActor* victim) {
		if (!group || removeAll || victim->health <= 0)
		{
			RemoveOne(victim, flags, filter, species);
		}
	});
}

void A_Remove(AActor* self, int selector, int flags, PClass* filter, FName species)
{
	if (AActor* victim = COPY_AAPTR(self, selector))
	{
		RemoveOne(victim, flags, filter, species);
	}
}

void RaiseRelatives(AActor* self, EActorRelation relation, int flags)
{
	ForEachRelative(self, relation, [&](AActor* victim) { P_Thing_Raise(victim, self, flags); });
}

namespace
{

int RelativeInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

FName RelativeName(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? FName(ENamedName(param[index].i)) : FName(NAME_None);
}

PClass* RelativeClass(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<PClass*>(param[index].a) : nullptr;
}

// amount, damage type, flags, filter, species, source, inflictor.
int DamageNative(EActorRelation relation, VMValue* param, int paramCount)
{
	VELMOR_NATIVE_SELF(AActor);
	FRelativeDamage damage;
	damage.amount = RelativeInt(param, paramCount, 1, 0);
	damage.damageType = RelativeName(param, paramCount, 2);
	damage.flags = RelativeInt(param, paramCount, 3, 0);
	damage.filter = RelativeClass(param, paramCount, 4);
	damage.species = RelativeName(param, paramCount, 5);
	damage.sourceSelector = RelativeInt(param, paramCount, 6, 0);
	damage.inflictorSelector = RelativeInt(param, paramCount, 7, 0);
	DamageRelatives(self, relation, damage);
	return 0;
}

int KillNative(EActorRelation relation, VMValue* param, int paramCount)
{
	VELMOR_NATIVE_SELF(AActor);
	FRelativeKill kill;
	kill.damageType = RelativeName(param, paramCount, 1);
	kill.flags = RelativeInt(param, paramCount, 2, 0);
	kill.filter = RelativeClass(param, paramCount, 3);
	kill.species = RelativeName(param, paramCount, 4);
	kill.sourceSelector = RelativeInt(param, paramCount, 5, 0);
	kill.inflictorSelector = RelativeInt(param, paramCount, 6, 0);
	KillRelatives(self, relation, kill);
	return 0;
}

int RemoveNative(EActorRelation relation, bool withRemoveAll, VMValue* param, int paramCount)
{
	VELMOR_NATIVE_SELF(AActor);
	const int first = withRemoveAll ? 2 : 1;
	const bool removeAll = withRemoveAll && RelativeInt(param, paramCount, 1, 0) != 0;
	RemoveRelatives(self, relation, removeAll, RelativeInt(param, paramCount, first, 0),
		RelativeClass(param, paramCount, first + 1), RelativeName(param, paramCount, first + 2));
	return 0;
}

int RaiseNative(EActorRelation relation, VMValue* param, int paramCount)
{
	VELMOR_NATIVE_SELF(AActor);
	RaiseRelatives(self, relation, RelativeInt(param, paramCount, 1, 0));
	return 0;
}

}

VELMOR_NATIVE(AActor, A_DamageSelf) { return DamageNative(EActorRelation::Self, param, paramCount); }
VELMOR_NATIVE(AActor, A_DamageTarget) { return DamageNative(EActorRelation::Target, param, paramCount); }
VELMOR_NATIVE(AActor, A_DamageTracer) { return DamageNative(EActorRelation::Tracer, param, paramCount); }
VELMOR_NATIVE(AActor, A_DamageMaster) { return DamageNative(EActorRelation::Master, param, paramCount); }
VELMOR_NATIVE(AActor, A_DamageChildren) { return DamageNative(EActorRelation::Children, param, paramCount); }
VELMOR_NATIVE(AActor, A_DamageSiblings) { return DamageNative(EActorRelation::Siblings, param, paramCount); }

VELMOR_NATIVE(AActor, A_KillTarget) { return KillNative(EActorRelation::Target, param, paramCount); }
VELMOR_NATIVE(AActor, A_KillTracer) { return KillNative(EActorRelation::Tracer, param, paramCount); }
VELMOR_NATIVE(AActor, A_KillMaster) { return KillNative(EActorRelation::Master, param, paramCount); }
VELMOR_NATIVE(AActor, A_KillChildren) { return KillNative(EActorRelation::Children, param, paramCount); }
VELMOR_NATIVE(AActor, A_KillSiblings) { return KillNative(EActorRelation::Siblings, param, paramCount); }

VELMOR_NATIVE(AActor, A_RemoveTarget) { return RemoveNative(EActorRelation::Target, false, param, paramCount); }
VELMOR_NATIVE(AActor, A_RemoveTracer) { return RemoveNative(EActorRelation::Tracer, false, param, paramCount); }
VELMOR_NATIVE(AActor, A_RemoveMaster) { return RemoveNative(EActorRelation::Master, false, param, paramCount); }
VELMOR_NATIVE(AActor, A_RemoveChildren) { return RemoveNative(EActorRelation::Children, true, param, paramCount); }
VELMOR_NATIVE(AActor, A_RemoveSiblings) { return RemoveNative(EActorRelation::Siblings, true, param, paramCount); }

VELMOR_NATIVE(AActor, A_Remove)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Remove(self, RelativeInt(param, paramCount, 1, 0), RelativeInt(param, paramCount, 2, 0),
		RelativeClass(param, paramCount, 3), RelativeName(param, paramCount, 4));
	return 0;
}

VELMOR_NATIVE(AActor, A_RaiseMaster) { return RaiseNative(EActorRelation::Master, param, paramCount); }
VELMOR_NATIVE(AActor, A_RaiseChildren) { return RaiseNative(EActorRelation::Children, param, paramCount); }
VELMOR_NATIVE(AActor, A_RaiseSiblings) { return RaiseNative(EActorRelation::Siblings, param, paramCount); }

VELMOR_NATIVE(AActor, A_RaiseSelf)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_Thing_Raise(self, self, RelativeInt(param, paramCount, 1, 0)));
}

VELMOR_NATIVE(AActor, RaiseActor)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* other = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, P_Thing_Raise(other, self, RelativeInt(param, paramCount, 2, 0)));
}

VELMOR_NATIVE(AActor, CanRaise)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_Thing_CanRaise(self));
}
