// Placing map things: whether a thing is present in the current game (skill,
// game mode, player classes, server options, the class's own say), player
// and deathmatch starts, the sound-sequence override, and the thing's own
// settings copied onto the actor.
#include <cmath>

#include "console/colors.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "simulation/actors/player_spawn.h"
#include "world/state_labels.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/world_links.h"
#include "simulation/actors/map_thing_spawn.h"

CVAR(Bool, dumpspawnedthings, false, 0)

namespace
{

// Map-thing flags that choose the game modes a thing appears in.
constexpr uint32_t ThingSingle = MTF_SINGLE;
constexpr uint32_t ThingCoop = MTF_COOPERATIVE;
constexpr uint32_t ThingDeathmatch = MTF_DEATHMATCH;

constexpr int DF_NO_WEAPON_SPAWN = 0x200000;
constexpr int DF2_NOTHING_SPAWN = 0x10000000;
constexpr int DF2_ALWAYS_SPAWN_MULTI = 0x20000000;
constexpr int DF3_NO_COOP_ITEMS = 0x10;
constexpr int DF3_NO_COOP_THINGS = 0x20;

constexpr uint32_t LevelFilterStarts = 0x2000000;
constexpr uint32_t Level2RandomPlayerStarts = 0x1;
constexpr uint32_t Level2SpawnWeaponRaised = 0x80;

// The sound-sequence numbers a sector can hold; 255 in a thing's argument
// stands for "none" (-1), which old map formats could not store.
constexpr int SoundSequenceCount = 64;
constexpr int SoundSequenceNoneArg = 255;

// The legacy style number that leaves the class's own render style.
constexpr uint32_t KeepRenderStyle = 19;

// The light's "lightflags" bit of spot lights.
constexpr int LightFlagSpot = 0x40;

// Floor and ceiling come from the actor's own sector and the 3D floors in it,
// as they did when the map was made.
constexpr int FindMapThingFloorCeiling = int(FFCF_SAMESECTOR) | int(FFCF_ONLY3DFLOORS) | int(FFCF_3DRESTRICT);

// A script field of the actor's class; null when the class has none.
PField* MapThingField(AActor* actor, const char* name)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(FName(name), true);
	return dynamic_cast<PField*>(symbol);
}

int ReadMapThingInt(AActor* actor, const char* name)
{
	PField* field = MapThingField(actor, name);
	if (field == nullptr || !field->Type->isIntCompatible())
	{
		return 0;
	}
	return field->Type->GetValueInt(reinterpret_cast<uint8_t*>(actor) + field->Offset);
}

void WriteMapThingNumber(AActor* actor, const char* name, double value)
{
	PField* field = MapThingField(actor, name);
	if (field == nullptr)
	{
		return;
	}
	void* address = reinterpret_cast<uint8_t*>(actor) + field->Offset;
	if (field->Type->isFloat())
	{
		field->Type->SetValue(address, value);
	}
	else if (field->Type->isIntCompatible())
	{
		field->Type->SetValue(address, int(value));
	}
}

bool ClassHasFrames(PClassActor* cls)
{
	const AActor* defaults = GetDefaultByType(cls);
	if (defaults == nullptr || defaults->SpawnState == nullptr)
	{
		return false;
	}
	const int sprite = defaults->SpawnState->sprite;
	return sprite >= 0 && unsigned(sprite) < SpriteDefinitions.Size() && SpriteDefinitions[unsigned(sprite)].numframes > 0;
}

// Whether the game's players let a thing with this class filter appear.
bool PassesClassFilter(uint16_t classFilter)
{
	if (multiplayer && *deathmatch == 0)
	{
		int mask = 0;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (!playeringame[i])
			{
				continue;
			}
			const int bits = players[i].GetSpawnClass();
			if (bits == 0)
			{
				// One player who may see every thing lifts the filter.
				return true;
			}
			mask |= bits;
		}
		return mask == 0 || (classFilter & mask) != 0;
	}
	if (!multiplayer && consoleplayer >= 0 && consoleplayer < MAXPLAYERS && playeringame[consoleplayer])
	{
		const int bits = players[consoleplayer].GetSpawnClass();
		return bits == 0 || (classFilter & bits) != 0;
	}
	return true;
}

void SetSoundSequence(FLevelLocals* level, const FMapThing* mthing)
{
	const int value = mthing->args[0];
	const int type = value == SoundSequenceNoneArg ? -1 : value;
	// Text maps may give any number, and a sector's sequence indexes the
	// sequence table: only "none" and the real sequence numbers are taken.
	if (value != SoundSequenceNoneArg && (value < 0 || value >= SoundSequenceCount))
	{
		Printf("Sound sequence %d out of range\n", value);
		return;
	}
	subsector_t* sub = level->PointInSubsector(mthing->pos.X, mthing->pos.Y);
	if (sub != nullptr && sub->sector != nullptr)
	{
		sub->sector->seqType = int16_t(type);
	}
}

void RecordPlayerStart(FLevelLocals* level, const FMapThing* mthing, int pnum)
{
	FPlayerStart start;
	start.pos = mthing->pos;
	start.angle = mthing->angle;
	start.type = int16_t(pnum + 1);
	start.pnum = pnum;
	level->playerstarts[pnum] = start;
	if (!(level->flags2 & Level2RandomPlayerStarts))
	{
		// The later start of a player replaces the earlier one.
		for (FPlayerStart& existing : level->AllPlayerStarts)
		{
			if (existing.type == start.type)
			{
				existing = start;
				return;
			}
		}
	}
	level->AllPlayerStarts.Push(start);
}

void ApplyDynamicLightArgs(AActor* actor, const FMapThing* mthing)
{
	const int lightflags = ReadMapThingInt(actor, "lightflags");
	if (mthing->arg0str != NAME_None)
	{
		const PalEntry color(uint32_t(V_GetColor(mthing->arg0str.GetChars())));
		actor->args[0] = color.r;
		actor->args[1] = color.g;
		actor->args[2] = color.b;
	}
	else if (lightflags & LightFlagSpot)
	{
		actor->args[0] = (mthing->args[0] >> 16) & 0xff;
		actor->args[1] = (mthing->args[0] >> 8) & 0xff;
		actor->args[2] = mthing->args[0] & 0xff;
	}
	if (lightflags & LightFlagSpot)
	{
		WriteMapThingNumber(actor, "SpotInnerAngle", mthing->args[1]);
		WriteMapThingNumber(actor, "SpotOuterAngle", mthing->args[2]);
	}
}

// The thing's own settings on the spawned actor (after its height is set).
void ApplyThingSettings(FLevelLocals* level, AActor* mobj, const FMapThing* mthing, bool keepFloorCeiling)
{
	mobj->SpawnPoint = TVector3<double>(mthing->pos.X, mthing->pos.Y, mthing->pos.Z);
	mobj->SpawnAngle = uint16_t(mthing->angle);
	mobj->SpawnFlags = mthing->flags;
	if (mthing->friendlyseeblocks > 0)
	{
		mobj->friendlyseeblocks = mthing->friendlyseeblocks;
	}
	if (mthing->FloatbobPhase >= 0 && mthing->FloatbobPhase < 64)
	{
		mobj->FloatBobPhase = uint8_t(mthing->FloatbobPhase);
	}
	if (mthing->Gravity < 0)
	{
		mobj->Gravity = -mthing->Gravity;
	}
	else if (mthing->Gravity > 0)
	{
		mobj->Gravity *= mthing->Gravity;
	}
	else
	{
		mobj->flags |= MF_NOGRAVITY;
		mobj->Gravity = 0;
	}
	if (!keepFloorCeiling)
	{
		P_FindFloorCeiling(mobj, FindMapThingFloorCeiling);
	}
	if (!(mobj->flags2 & MF2_ARGSDEFINED))
	{
		mobj->special = mthing->special;
		for (int i = 0; i < 5; i++)
		{
			mobj->args[i] = mthing->args[i];
		}
	}
	mobj->SetTID(mthing->thingid);
	mobj->Angles.Yaw = DAngle::fromDeg(mthing->angle);
	mobj->PrevRotation.Yaw = mobj->Angles.Yaw;

	if (mthing->Conversation > 0)
	{
		PClassActor** speaker = StrifeTypes.CheckKey(mthing->Conversation);
		const int root = speaker != nullptr && *speaker != nullptr ? level->GetConversation((*speaker)->ClassName) : -1;
		if (root >= 0 && unsigned(root) < level->StrifeDialogues.Size())
		{
			mobj->ConversationRoot = root;
			mobj->Conversation = level->StrifeDialogues[unsigned(root)];
		}
	}

	if (mthing->Alpha >= 0)
	{
		mobj->Alpha = mthing->Alpha;
	}
	if (mthing->RenderStyle != KeepRenderStyle)
	{
		// Text maps may give any number; the table has STYLE_Count entries.
		const uint32_t style = mthing->RenderStyle < uint32_t(STYLE_Count) ? mthing->RenderStyle : 0;
		mobj->RenderStyle = LegacyRenderStyles[style];
	}
	if (mthing->ScaleX != 0)
	{
		mobj->Scale.X *= mthing->ScaleX;
	}
	if (mthing->ScaleY != 0)
	{
		mobj->Scale.Y *= mthing->ScaleY;
	}
	if (mthing->pitch != 0)
	{
		mobj->Angles.Pitch = DAngle::fromDeg(mthing->pitch);
	}
	if (mthing->roll != 0)
	{
		mobj->Angles.Roll = DAngle::fromDeg(mthing->roll);
	}
	if (mthing->score != 0)
	{
		mobj->Score = mthing->score;
	}
	if (mthing->fillcolor != 0)
	{
		mobj->SetShade(mthing->fillcolor & 0xffffff);
	}
	if (mobj->GetClass()->IsDescendantOf(FName("DynamicLight")))
	{
		ApplyDynamicLightArgs(mobj, mthing);
	}
}

void ApplyThingHealth(AActor* mobj, const FMapThing* mthing)
{
	const double health = mthing->Health;
	if (health > 0)
	{
		mobj->health = int(mobj->health * health);
	}
	else
	{
		mobj->health = -int(health);
	}
	if (health == 0)
	{
		// A thing placed dead shows its death without running it.
		if (FState* state = FindState(mobj->GetClass(), FName("DieFromSpawn")))
		{
			mobj->SetState(state, true);
		}
	}
	else if (health != 1)
	{
		mobj->StartHealth = mobj->health;
	}
}

} // namespace

AActor* FLevelLocals::SpawnMapThing(FMapThing* mthing, int position)
{
	const int singleMask = (G_SkillProperty(SKILLP_SpawnMulti) || (*dmflags2 & DF2_ALWAYS_SPAWN_MULTI))
		? int(ThingSingle | ThingCoop) : int(ThingSingle);
	const bool coopOnly = G_SkillProperty(SKILLP_SpawnMultiCoopOnly) != 0;

	if (mthing->EdNum == 0 || mthing->EdNum == -1)
	{
		return nullptr;
	}
	EditorNumberEntry* entry = mthing->info;
	if (entry == nullptr)
	{
		Printf("Unknown type %i at (%.1f, %.1f)\n", int(mthing->EdNum), mthing->pos.X, mthing->pos.Y);
		entry = FindEditorNumber(0);
		if (entry == nullptr)
		{
			return nullptr;
		}
	}
	if (entry->Type == nullptr && entry->Special <= 0)
	{
		return nullptr;
	}
	if (entry->ArgsDefined > 0)
	{
		if (entry->Type != nullptr)
		{
			mthing->special = entry->Special;
		}
		const int count = entry->ArgsDefined < 5 ? entry->ArgsDefined : 5;
		for (int i = 0; i < count; i++)
		{
			mthing->args[i] = entry->Args[i];
		}
	}

	int pnum = -1;
	if (entry->Type == nullptr)
	{
		if (entry->Special >= SMT_Player1Start && entry->Special <= SMT_Player8Start)
		{
			pnum = entry->Special - SMT_Player1Start;
		}
		else if (entry->Special >= SMT_PolyAnchor && entry->Special <= SMT_PolySpawnHurt)
		{
			// The map loader places polyobjects from these.
			return nullptr;
		}
		else if (entry->Special == SMT_DeathmatchStart)
		{
			FPlayerStart start;
			start.pos = mthing->pos;
			start.angle = mthing->angle;
			start.type = 0;
			deathmatchstarts.Push(start);
			return nullptr;
		}
	}

	if (pnum == -1 || (flags & LevelFilterStarts))
	{
		int mask;
		if (*deathmatch != 0)
		{
			mask = int(ThingDeathmatch);
		}
		else if (multiplayer || coopOnly)
		{
			mask = int(ThingCoop);
		}
		else
		{
			mask = singleMask;
		}
		if (!(mthing->flags & uint32_t(mask)))
		{
			return nullptr;
		}
		if (!entry->NoSkillFlags && !(G_SkillProperty(SKILLP_SpawnFilter) & mthing->SkillFilter))
		{
			return nullptr;
		}
		if (!PassesClassFilter(mthing->ClassFilter))
		{
			return nullptr;
		}
	}

	if (pnum != -1)
	{
		if (mthing->args[0] != position)
		{
			return nullptr;
		}
		RecordPlayerStart(this, mthing, pnum);
		if (*deathmatch == 0 && !(flags2 & Level2RandomPlayerStarts))
		{
			return SpawnPlayer(&playerstarts[pnum], pnum, (flags2 & Level2SpawnWeaponRaised) ? SPF_WEAPONFULLYUP : 0);
		}
		return nullptr;
	}

	if (entry->Type == nullptr)
	{
		if (entry->Special == SMT_SSeqOverride)
		{
			SetSoundSequence(this, mthing);
		}
		return nullptr;
	}

	PClassActor* cls = GetReplacement(entry->Type, this);
	if (!ClassHasFrames(cls))
	{
		if (gameinfo.flags & GI_SHAREWARE)
		{
			return nullptr;
		}
		Printf("%s at (%.1f, %.1f) has no frames\n", cls->TypeName(), mthing->pos.X, mthing->pos.Y);
		cls = PClass::FindClass("Unknown");
		if (cls == nullptr)
		{
			return nullptr;
		}
	}
	const AActor* defaults = GetDefaultByType(cls);
	if (defaults == nullptr)
	{
		return nullptr;
	}
	if (*deathmatch != 0 && (defaults->flags & MF_NOTDMATCH))
	{
		return nullptr;
	}
	if (multiplayer && *deathmatch == 0)
	{
		const bool deathmatchOnly = (mthing->flags & (ThingSingle | ThingDeathmatch)) == ThingDeathmatch;
		if ((*dmflags2 & DF2_NOTHING_SPAWN) && deathmatchOnly)
		{
			return nullptr;
		}
		if (mthing->special == 0 && mthing->thingid == 0 && (mthing->flags & (ThingSingle | ThingCoop)) == ThingCoop)
		{
			if (*dmflags3 & DF3_NO_COOP_THINGS)
			{
				return nullptr;
			}
			if ((*dmflags3 & DF3_NO_COOP_ITEMS) && cls->IsDescendantOf(NAME_Inventory))
			{
				return nullptr;
			}
		}
		if ((*dmflags & DF_NO_WEAPON_SPAWN) && deathmatchOnly && (defaults->flags7 & MF7_WEAPONSPAWN))
		{
			return nullptr;
		}
	}
	if (((flags2 & LEVEL2_NOMONSTERS) || (*dmflags & DF_NO_MONSTERS)) && (defaults->flags3 & MF3_ISMONSTER))
	{
		return nullptr;
	}
	{
		static FActorHook shouldSpawn("ShouldSpawn");
		int answer = 1;
		VMReturn ret(&answer);
		if (shouldSpawn.Call(const_cast<AActor*>(defaults), nullptr, 0, &ret, 1) && answer == 0)
		{
			return nullptr;
		}
	}

	double z = Z_ON_FLOOR;
	if (defaults->flags & MF_SPAWNCEILING)
	{
		z = Z_ON_CEILING;
	}
	else if (defaults->flags2 & MF2_SPAWNFLOAT)
	{
		z = Z_FLOAT_RANDOM;
	}
	AActor* mobj = AActor::StaticSpawn(this, cls, TVector3<double>(mthing->pos.X, mthing->pos.Y, z), NO_REPLACE, true);
	if (mobj == nullptr)
	{
		return nullptr;
	}
	bool keepFloorCeiling = false;
	if (z == Z_ON_FLOOR)
	{
		mobj->pos.Z += mthing->pos.Z;
		if ((mobj->flags2 & MF2_FLOATBOB) && (forcedbcompatflags & BCOMPATF_FLOATBOB))
		{
			// Old maps bob such things around their placed height.
			mobj->specialf1 = mthing->pos.Z;
			keepFloorCeiling = mobj->specialf1 != 0;
		}
	}
	else if (z == Z_ON_CEILING)
	{
		mobj->pos.Z -= mthing->pos.Z;
	}
	if (mobj->flags2 & MF2_FLOORCLIP)
	{
		mobj->AdjustFloorClip();
	}
	ApplyThingSettings(this, mobj, mthing, keepFloorCeiling);

	mobj->CallBeginPlay();
	if (mobj->Flags & FlagDestroyed)
	{
		return mobj;
	}
	mobj->LevelSpawned();
	ApplyThingHealth(mobj, mthing);
	return mobj;
}

AActor* FLevelLocals::SpawnMapThing(int index, FMapThing* mthing, int position)
{
	AActor* spawned = SpawnMapThing(mthing, position);
	if (*dumpspawnedthings)
	{
		Printf("%5d: (%5f, %5f, %5f), doomednum = %5d, flags = %04x, type = %s\n", index, mthing->pos.X, mthing->pos.Y,
			mthing->pos.Z, int(mthing->EdNum), unsigned(mthing->flags),
			spawned != nullptr ? spawned->GetClass()->TypeName() : "(none)");
	}
	T_AddSpawnedThing(this, spawned);
	return spawned;
}
