#include "world/actor.h"

#include <algorithm>
#include <set>
#include <string>

#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "level/mapload/map_records.h"
#include "world/light_defaults.h"
#include "world/actor_info.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/value.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "world/state_labels.h"

IMPLEMENT_CLASS(AActor, false, true)

IMPLEMENT_POINTERS_START(AActor)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(lastenemy)
	IMPLEMENT_POINTER(LastHeard)
	IMPLEMENT_POINTER(LastLookActor)
	IMPLEMENT_POINTER(alternative)
	IMPLEMENT_POINTER(tracer)
	IMPLEMENT_POINTER(master)
	IMPLEMENT_POINTER(damagesource)
	IMPLEMENT_POINTER(goal)
	IMPLEMENT_POINTER(Poisoner)
	IMPLEMENT_POINTER(BlockingMobj)
	IMPLEMENT_POINTER(Inv)
	IMPLEMENT_POINTER(ViewPos)
	IMPLEMENT_POINTER(modelData)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DViewPosition, false, false)
IMPLEMENT_CLASS(DActorModelData, false, false)

void DActorModelData::OnDestroy()
{
	models.Reset();
	skinIDs.Reset();
	animationIDs.Reset();
	modelFrameGenerators.Reset();
	Super::OnDestroy();
}

void AActor::InPlaceConstructor(void* memory)
{
	ConstructNativeObject<AActor>(memory);
}

AActor::~AActor()
{
	for (FLightDefaults* light : userlights)
	{
		delete light;
	}
}

void AActor::OnDestroy()
{
	// The hidden body of a morph pair goes with the visible one; an unmorphed
	// body that is destroyed leaves the visible one alone.
	if (AActor* other = alternative.Get(); other != nullptr && !(flags & MF_UNMORPHED))
	{
		other->ClearCounters();
		other->alternative = nullptr;
		other->Destroy();
	}
	alternative = nullptr;
	if (Level != nullptr)
	{
		Level->localEventManager.WorldThingDestroyed(this);
		if (Level->ActorCount > 0) Level->ActorCount--;
	}
	DeleteAttachedLights();
	ClearRenderSectorList();
	ClearRenderLineList();
	DestroyAllInventory();
	if (tid != 0)
	{
		RemoveFromHash();
	}
	UnlinkFromWorld(nullptr);
	// Whatever still walks the sector lists or the blockmap this tic must
	// not find the actor again.
	flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
	// The view position's own Flags field hides the object flags.
	if (DObject* view = ViewPos.ForceGet(); view != nullptr && !(view->Flags & FlagDestroyed))
	{
		view->Destroy();
	}
	ViewPos = nullptr;
	S_RelinkSound(this, nullptr);
	Super::OnDestroy();
}

void AActor::DestroyAllInventory()
{
	// The chain is taken apart first: an item's destruction may look at its
	// owner's inventory, which must no longer list it.
	TArray<AActor*> detached;
	AActor* item = Inv.ForceGet();
	Inv = nullptr;
	while (item != nullptr)
	{
		AActor* next = item->Inv.ForceGet();
		item->Inv = nullptr;
		PSymbol* owner = item->GetClass()->FindSymbol(NAME_Owner, true);
		if (owner != nullptr && owner->IsKindOf(RUNTIME_CLASS(PField)))
		{
			*static_cast<AActor**>(item->ScriptVar(NAME_Owner, nullptr)) = nullptr;
		}
		detached.Push(item);
		item = next;
	}
	for (AActor* held : detached)
	{
		if (!(held->Flags & FlagDestroyed))
		{
			held->Destroy();
		}
	}
}

bool AActor::isFast() const
{
	if (flags5 & MF5_ALWAYSFAST)
	{
		return true;
	}
	if (flags5 & MF5_NEVERFAST)
	{
		return false;
	}
	return G_SkillProperty(SKILLP_FastMonsters) != 0;
}

bool AActor::isSlow() const
{
	return G_SkillProperty(SKILLP_SlowMonsters) != 0;
}

void AActor::ClearCounters()
{
	if ((flags & MF_COUNTKILL) && !(flags & MF_FRIENDLY) && health > 0)
	{
		flags &= ~MF_COUNTKILL;
		if (Level != nullptr)
		{
			Level->total_monsters--;
		}
	}
	if (flags & MF_COUNTITEM)
	{
		flags &= ~MF_COUNTITEM;
		if (Level != nullptr)
		{
			Level->total_items--;
		}
	}
	if (flags5 & MF5_COUNTSECRET)
	{
		flags5 &= ~MF5_COUNTSECRET;
		if (Level != nullptr)
		{
			Level->total_secrets--;
		}
	}
}

void AActor::EnableNetworking(bool enable)
{
	if (!enable)
	{
		ThrowAbortException(X_OTHER, "Cannot disable networking on Actors. Consider a Thinker instead.");
	}
	Super::EnableNetworking(true);
}

void AActor::PostBeginPlay()
{
	PrevRotation = Angles;
	flags7 |= MF7_HANDLENODELAY;
	FActorInfo* info = ActorInfo(GetClass());
	if ((info != nullptr && info->LightAssociations.Size() > 0) || (curstate != nullptr && curstate->Light > 0))
	{
		flags8 |= MF8_RECREATELIGHTS;
		if (Level != nullptr)
		{
			Level->flags3 |= LEVEL3_LIGHTCREATED;
		}
	}
}

void AActor::CallPostBeginPlay()
{
	Super::CallPostBeginPlay();
	if (Level != nullptr)
	{
		Level->localEventManager.WorldThingSpawned(this);
	}
}

void AActor::BeginPlay()
{
	// A thing placed dormant starts deactivated, so that its script or class
	// sees the deactivation as any later one.
	if (flags2 & MF2_DORMANT)
	{
		flags2 &= ~MF2_DORMANT;
		CallDeactivate(nullptr);
	}
}

static bool CanBeActivated(const AActor* self)
{
	return (self->flags3 & MF3_ISMONSTER) && (self->health > 0 || (self->flags & MF_ICECORPSE));
}

void AActor::Activate(AActor* activator)
{
	if (!CanBeActivated(this) || !(flags2 & MF2_DORMANT))
	{
		return;
	}
	flags2 &= ~MF2_DORMANT;
	FState* active = FindState(GetClass(), NAME_Active);
	if (active != nullptr)
	{
		SetState(active);
	}
	else
	{
		tics = 1;
	}
}

void AActor::Deactivate(AActor* activator)
{
	if (!CanBeActivated(this) || (flags2 & MF2_DORMANT))
	{
		return;
	}
	flags2 |= MF2_DORMANT;
	FState* inactive = FindState(GetClass(), NAME_Inactive);
	if (inactive != nullptr)
	{
		SetState(inactive);
	}
	else
	{
		tics = -1;
	}
}

void AActor::CallActivate(AActor* activator)
{
	static FActorHook hook("Activate");
	VMValue argument(static_cast<DObject*>(activator));
	if (!hook.Call(this, &argument, 1, nullptr, 0))
	{
		Activate(activator);
	}
}

void AActor::CallDeactivate(AActor* activator)
{
	static FActorHook hook("Deactivate");
	VMValue argument(static_cast<DObject*>(activator));
	if (!hook.Call(this, &argument, 1, nullptr, 0))
	{
		Deactivate(activator);
	}
}

void AActor::FallAndSink(double grav, double oldfloorz)
{
	if (pos.Z <= floorz || (flags & MF_NOGRAVITY))
	{
		return;
	}
	const double startvelz = Vel.Z;
	// A swimming player who does not move falls as on land.
	if (waterlevel == 0 || (player != nullptr && player->cmd.ucmd.forwardmove == 0 && player->cmd.ucmd.sidemove == 0))
	{
		// Walking off a ledge pulls twice as hard at first, so that the actor
		// leaves the edge instead of floating over it for a tic.
		if (Vel.Z == 0 && floorz < oldfloorz && pos.Z == oldfloorz)
		{
			Vel.Z -= grav + grav;
		}
		else
		{
			Vel.Z -= grav;
		}
	}
	if (player != nullptr)
	{
		if (waterlevel >= 2)
		{
			if (Vel.Z < -0.5)
			{
				Vel.Z = std::min(startvelz, -0.5);
			}
			else
			{
				Vel.Z = startvelz + (Vel.Z - startvelz) * 0.125;
			}
		}
		return;
	}
	if (waterlevel < 1)
	{
		return;
	}
	double sinkspeed;
	if ((flags & MF_SPECIAL) && !(flags3 & MF3_ISMONSTER))
	{
		// Dropped items sink slowly; placed ones float where they are.
		sinkspeed = (flags & MF_DROPPED) ? -0.0625 : 0;
	}
	else
	{
		sinkspeed = -0.5 * std::clamp(Mass, 1, 4000) / 100;
	}
	if (Vel.Z < sinkspeed)
	{
		Vel.Z -= std::max(sinkspeed * 2, -8.);
		if (Vel.Z > sinkspeed)
		{
			Vel.Z = sinkspeed;
		}
	}
	else if (Vel.Z > sinkspeed)
	{
		Vel.Z = startvelz + std::max(sinkspeed / 3, -8.);
		if (Vel.Z < sinkspeed)
		{
			Vel.Z = sinkspeed;
		}
	}
}

void AActor::CallFallAndSink(double grav, double oldfloorz)
{
	static FActorHook hook("FallAndSink");
	VMValue arguments[] = { VMValue(grav), VMValue(oldfloorz) };
	if (!hook.Call(this, arguments, 2, nullptr, 0))
	{
		FallAndSink(grav, oldfloorz);
	}
}

int AActor::GetMaxHealth(bool withupgrades) const
{
	static FActorHook hook("GetMaxHealth");
	int result = 100;
	VMValue argument { int(withupgrades) };
	VMReturn ret(&result);
	// The hook reads the actor only; the call passes it as any hook's self.
	hook.Call(const_cast<AActor*>(this), &argument, 1, &ret, 1);
	return result;
}

void AActor::SetTag(const char* text)
{
	// Tags are few and shared by many actors; the pool keeps each text once
	// for the life of the process, so a default's tag survives byte copies.
	static std::set<std::string> pool;
	if (text == nullptr || *text == 0)
	{
		Tag = nullptr;
		return;
	}
	Tag = pool.insert(text).first->c_str();
}

VELMOR_NATIVE(AActor, ClearCounters)
{
	VELMOR_NATIVE_SELF(AActor);
	self->ClearCounters();
	return 0;
}

VELMOR_NATIVE(AActor, GetSpawnHealth)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->SpawnHealth());
}

VELMOR_NATIVE(AActor, DestroyAllInventory)
{
	VELMOR_NATIVE_SELF(AActor);
	self->DestroyAllInventory();
	return 0;
}

bool IsPlayerPawn(const AActor* actor)
{
	return actor->GetClass()->IsDescendantOf(NAME_PlayerPawn);
}
