// Raising corpses, an actor's names and translation, and the return of a
// respawning item to its spawn spot.

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/world_links.h"
#include "textures/textures.h"
#include "utility/random.h"
#include "utility/string_table.h"

static FRandom pr_restorepos("RestorePos");

namespace
{

// The map thing's option that makes its monster fight for the players.
constexpr uint32_t RevivalMapFriendly = 0x2000;

// Floating items respawn at a random height only when the room leaves
// more than this above the floor; the lowest 40 units are never used.
constexpr double FloatRespawnRoom = 48;
constexpr double FloatRespawnFloorGap = 40;

// A "$" text names an entry of the string table.
const char* LocalisedName(const char* text)
{
	return text[0] == '$' ? LocalStrings.GetString(text + 1) : text;
}

} // namespace

FState* AActor::GetRaiseState()
{
	if (!(flags & MF_CORPSE))
	{
		return nullptr;
	}
	// A body still falling can be raised only from a state that allows it.
	if (tics != -1 && (curstate == nullptr || !curstate->GetCanRaise()))
	{
		return nullptr;
	}
	if (IsPlayerPawn(this))
	{
		return nullptr;
	}
	return FindState(GetClass(), NAME_Raise);
}

void AActor::Revive()
{
	const AActor* defaults = GetDefaultByType(GetClass());
	// The link bits decide where the actor is linked, so the links must
	// follow them.
	constexpr uint32_t LinkFlags = MF_NOSECTOR | MF_NOBLOCKMAP;
	if ((flags ^ defaults->flags) & LinkFlags)
	{
		FLinkContext context;
		UnlinkFromWorld(&context);
		flags = defaults->flags;
		LinkToWorld(&context);
	}
	else
	{
		flags = defaults->flags;
	}
	// flags9 is the corpse's own: its bits are not reset by a revival.
	flags2 = defaults->flags2;
	flags3 = defaults->flags3;
	flags4 = defaults->flags4;
	flags5 = defaults->flags5;
	flags6 = defaults->flags6;
	flags7 = defaults->flags7;
	flags8 = defaults->flags8;
	if (SpawnFlags & RevivalMapFriendly)
	{
		flags |= MF_FRIENDLY;
	}
	DamageType = defaults->DamageType;
	health = SpawnHealth();
	target = nullptr;
	lastenemy = nullptr;
	Poisoner = nullptr;
	PoisonDamageReceived = 0;
	PoisonDamageTypeReceived = NAME_None;
	PoisonDurationReceived = 0;
	PoisonPeriodReceived = 0;
	if (player != nullptr)
	{
		player->poisoncount = 0;
		player->poisontype = NAME_None;
		player->poisonpaintype = NAME_None;
		player->poisoner = nullptr;
	}
	if (Level != nullptr)
	{
		if ((flags & MF_COUNTKILL) && !(flags & MF_FRIENDLY))
		{
			Level->total_monsters++;
		}
		Level->localEventManager.WorldThingRevived(this);
	}
}

const char* AActor::GetTag(const char* defaultText) const
{
	if (Tag != nullptr)
	{
		return LocalisedName(Tag);
	}
	if (defaultText != nullptr)
	{
		return defaultText;
	}
	return GetClass()->TypeName();
}

const char* AActor::GetCharacterName() const
{
	if (Tag == nullptr)
	{
		return GetClass()->TypeName();
	}
	return LocalisedName(Tag);
}

void AActor::SetTranslation(FName translationName)
{
	if (translationName == NAME_None)
	{
		Translation = GetDefaultByType(GetClass())->Translation;
		return;
	}
	const int found = R_FindCustomTranslation(translationName);
	if (found >= 0)
	{
		Translation = uint32_t(found);
	}
}

void AActor::RestoreSpecialPosition()
{
	FLinkContext context;
	UnlinkFromWorld(&context);
	pos.X = SpawnPoint.X;
	pos.Y = SpawnPoint.Y;
	LinkToWorld(&context, true);
	if (Sector != nullptr)
	{
		pos.Z = PlaneZAt(Sector->floorplane, pos.X, pos.Y);
	}
	P_FindFloorCeiling(this, int(FFCF_ONLYSPAWNPOS) | int(FFCF_NOPORTALS));
	if (flags & MF_SPAWNCEILING)
	{
		pos.Z = ceilingz - Height - SpawnPoint.Z;
	}
	else if (flags2 & MF2_SPAWNFLOAT)
	{
		const double space = ceilingz - Height - floorz;
		if (space > FloatRespawnRoom)
		{
			pos.Z = floorz + (space - FloatRespawnFloorGap) * (pr_restorepos() & 255) / 256 + FloatRespawnFloorGap;
		}
		else
		{
			pos.Z = floorz;
		}
	}
	else
	{
		pos.Z = SpawnPoint.Z + floorz;
	}
	P_FindFloorCeiling(this, int(FFCF_SAMESECTOR) | int(FFCF_ONLY3DFLOORS) | int(FFCF_3DRESTRICT));
	if (pos.Z < floorz)
	{
		pos.Z = floorz;
	}
	if ((flags & MF_SOLID) && pos.Z + Height > ceilingz)
	{
		pos.Z = ceilingz - Height;
	}
	Prev = pos;
	PrevRotation = Angles;
	PrevSectorGroup = Sector != nullptr ? Sector->PortalGroup : 0;
}

VELMOR_NATIVE(AActor, GetRaiseState)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount, self->GetRaiseState());
}

VELMOR_NATIVE(AActor, Revive)
{
	VELMOR_NATIVE_SELF(AActor);
	self->Revive();
	return 0;
}

VELMOR_NATIVE(AActor, GetTag)
{
	VELMOR_NATIVE_SELF(AActor);
	const FString* defaultText = paramCount > 1 ? static_cast<const FString*>(param[1].a) : nullptr;
	const char* fallback = defaultText != nullptr && !defaultText->IsEmpty() ? defaultText->GetChars() : nullptr;
	return NativeReturnString(ret, returnCount, FString(self->GetTag(fallback)));
}

VELMOR_NATIVE(AActor, SetTag)
{
	VELMOR_NATIVE_SELF(AActor);
	const FString* text = paramCount > 1 ? static_cast<const FString*>(param[1].a) : nullptr;
	self->SetTag(text != nullptr ? text->GetChars() : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, GetCharacterName)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnString(ret, returnCount, FString(self->GetCharacterName()));
}

VELMOR_NATIVE(AActor, RestoreSpecialPosition)
{
	VELMOR_NATIVE_SELF(AActor);
	self->RestoreSpecialPosition();
	return 0;
}
