// One actor taking another's place everywhere: a player's new body after a
// respawn, and the two bodies of a morph.

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/value.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "world/player.h"

namespace
{
// The holder of an inventory item, or null for a free item and for
// anything that is no item.
AActor* ItemOwner(AActor* actor)
{
	if (!actor->GetClass()->IsDescendantOf(NAME_Inventory))
	{
		return nullptr;
	}
	PSymbol* symbol = actor->GetClass()->FindSymbol(NAME_Owner, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	AActor* owner = *static_cast<AActor**>(actor->ScriptVar(NAME_Owner, nullptr));
	return owner != nullptr && !(owner->Flags & FlagDestroyed) ? owner : nullptr;
}

void Substitute(AActor*& slot, AActor* old, AActor* replacement)
{
	if (slot != nullptr && (slot->Flags & FlagDestroyed))
	{
		slot = nullptr;
	}
	if (slot == old)
	{
		slot = replacement;
	}
}

void Substitute(TObjPtr<AActor>& slot, AActor* old, AActor* replacement)
{
	// Reading clears a pointer to a destroyed actor.
	if (slot.Get() == old)
	{
		slot = replacement;
	}
}

void ReplaceEverywhere(AActor* old, AActor* replacement, bool removeold)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t& player = players[i];
		Substitute(player.mo, old, replacement);
		Substitute(player.poisoner, old, replacement);
		Substitute(player.attacker, old, replacement);
		Substitute(player.camera, old, replacement);
		Substitute(player.ConversationNPC, old, replacement);
		Substitute(player.ConversationPC, old, replacement);
	}
	if (FLevelLocals* level = old->Level; level != nullptr)
	{
		for (sector_t& sector : level->sectors)
		{
			Substitute(sector.SoundTarget, old, replacement);
		}
	}
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		object->PointerSubstitution(old, replacement, removeold);
	}
}

// Runs the named hook of self's class with (other, flag); nothing when the
// class has no such function.
void CallMorphHook(FActorHook& hook, AActor* self, AActor* other, bool flag)
{
	VMValue arguments[] = { VMValue(static_cast<DObject*>(other)), VMValue(int(flag)) };
	hook.Call(self, arguments, 2, nullptr, 0);
}

bool MorphRefused(AActor* from, AActor* to)
{
	if (from == to || from == nullptr || to == nullptr || to->player != nullptr || (from->flags & MF_UNMORPHED))
	{
		return true;
	}
	// Reading clears links to bodies that are gone.
	AActor* fromAlternative = from->alternative.Get();
	AActor* toAlternative = to->alternative.Get();
	if ((fromAlternative == nullptr && toAlternative != nullptr) || (fromAlternative != nullptr && fromAlternative != to))
	{
		return true;
	}
	if (IsPlayerPawn(from))
	{
		// A voodoo doll is not the player's body and cannot stand in for it.
		return !IsPlayerPawn(to) || from->player == nullptr || from->player->mo != from;
	}
	return IsPlayerPawn(to) || from->player != nullptr || ItemOwner(from) != nullptr || ItemOwner(to) != nullptr;
}
} // namespace

void PlayerPointerSubstitution(AActor* old, AActor* replacement, bool removeold)
{
	if (old == replacement || old == nullptr || replacement == nullptr || !IsPlayerPawn(old) || !IsPlayerPawn(replacement))
	{
		return;
	}
	ReplaceEverywhere(old, replacement, removeold);
}

bool MorphPointerSubstitution(AActor* from, AActor* to)
{
	if (MorphRefused(from, to))
	{
		return false;
	}
	const bool unmorphing = from->alternative.Get() != nullptr;
	if (unmorphing)
	{
		static FActorHook preUnmorph("PreUnmorph");
		CallMorphHook(preUnmorph, from, to, false);
		CallMorphHook(preUnmorph, to, from, true);
	}
	else
	{
		static FActorHook preMorph("PreMorph");
		CallMorphHook(preMorph, from, to, false);
		CallMorphHook(preMorph, to, from, true);
	}

	static VMFunction* obtainInventory = nullptr;
	if (obtainInventory == nullptr)
	{
		PClass::FindFunction(&obtainInventory, NAME_Actor, FName("ObtainInventory"));
	}
	if (obtainInventory != nullptr)
	{
		VMValue arguments[] = { VMValue(static_cast<DObject*>(to)), VMValue(static_cast<DObject*>(from)) };
		VMCall(obtainInventory, arguments, 2, nullptr, 0);
	}

	ReplaceEverywhere(from, to, false);

	if (player_t* player = from->player; player != nullptr)
	{
		to->player = player;
		from->player = nullptr;
		NetworkEntityManager::SetClientNetworkEntity(to, uint32_t(player - players));
	}
	if (unmorphing)
	{
		to->flags &= ~MF_UNMORPHED;
		from->alternative = nullptr;
		to->alternative = nullptr;
	}
	else
	{
		from->flags |= MF_UNMORPHED;
		from->alternative = to;
		to->alternative = from;
	}
	return true;
}

VELMOR_NATIVE(AActor, MorphInto)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* to = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, MorphPointerSubstitution(self, to));
}
