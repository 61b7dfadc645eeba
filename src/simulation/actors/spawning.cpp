// Creating actors: class checks and replacement, the in-level set-up of a
// new actor, the map thing's spawn options and the level's counts.

#include <cstdint>

#include "console/printf.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/world_links.h"
#include "utility/checks.h"
#include "utility/engine_errors.h"
#include "utility/random.h"
#include "simulation/actors/state_tics.h"

// While the bots think, what they spawn draws from a generator of its own,
// so that the game's stream stays the same with and without bots.
static FRandom pr_spawnactor("SpawnActor");
static FRandom pr_botspawnactor("BotSpawnActor");
static FRandom pr_spawnmapthing("SpawnMapThing");

namespace
{
// Map-thing spawn options that have no name in the map records.
constexpr uint32_t SpawnDormant = 0x10;
constexpr uint32_t SpawnSecret = 0x80000;
constexpr uint32_t SpawnNotCounted = 0x200000;

// Only a spawn position counts when finding the floor and ceiling.
constexpr int FindOnlySpawnPosition = 0x1;

// A script variable of the actor's class, or null when the class has none.
void* FindScriptVar(AActor* actor, FName name)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	return actor->ScriptVar(name, nullptr);
}

double FloorHeight(const sector_t* sector, double x, double y)
{
	return PlaneZAt(sector->floorplane, x, y);
}

// Things that spawn copies of themselves (a DeHackEd frame, an actor
// definition's state, a script's BeginPlay or Tick, a script loop) grow
// without end, and each copy costs memory and its tick; copies stacked on
// one spot make every spawn that tests its spot walk all of them, so the
// cost of a pile grows with its square. The level holds at most
// MaxSpawnedActors beyond its map's things, which a map may have any number
// of. Far above what real games reach (Freedoom's busiest map holds 1,089
// actors, an eight-player FreeDM deathmatch at most 182 and spawns at most 35
// in a tic, the crowd benchmark spawns 5,000 at once), low enough that the
// largest pile costs seconds. Part of the simulation: every peer and every
// playback refuses the same spawns.
constexpr int MaxSpawnedActors = 8192;
constexpr int MaxTicSpawns = 8192;

// Whether the level may take one more actor of the class; the first refusal
// of each limit in a level is reported with the class. Map things and
// players' bodies with their starting inventory are never refused: a map is
// loaded whole, and a player must be able to come back armed.
bool SpawnAllowed(FLevelLocals* level, PClassActor* type, bool spawningMapThing)
{
	if (spawningMapThing || level->GivingStartInventory || type->IsDescendantOf(NAME_PlayerPawn))
	{
		return true;
	}
	const int limit = MaxSpawnedActors + level->MapThingCount;
	if (level->ActorCount >= limit)
	{
		if (!level->ActorLimitReported)
		{
			level->ActorLimitReported = true;
			Printf(PRINT_BOLD, "The level holds %d things, its limit: %s and every later spawn are refused\n", limit,
				type->TypeName());
		}
		return false;
	}
	if (level->TicSpawnCount >= MaxTicSpawns)
	{
		if (!level->TicSpawnLimitReported)
		{
			level->TicSpawnLimitReported = true;
			Printf(PRINT_BOLD, "%d things were spawned in one tic, the limit: %s and the rest of that tic's spawns "
				"are refused\n", MaxTicSpawns, type->TypeName());
		}
		return false;
	}
	level->TicSpawnCount++;
	return true;
}
} // namespace

AActor* AActor::StaticSpawn(FLevelLocals* level, PClassActor* type, const TVector3<double>& pos,
	replace_t allowreplacement, bool spawningMapThing)
{
	if (type == nullptr)
	{
		I_Error("Tried to spawn a class-less actor\n");
	}
	// Every actor lives in a level; spawning outside one is a caller's fault.
	VELMOR_CHECK(level != nullptr);
	if (type->IsAbstract)
	{
		Printf("Attempt to spawn an instance of abstract actor class %s\n", type->TypeName());
		return nullptr;
	}
	if (allowreplacement != NO_REPLACE)
	{
		type = GetReplacement(type, level);
	}
	if (!SpawnAllowed(level, type, spawningMapThing))
	{
		return nullptr;
	}
	level->ActorCount++;
	auto* actor = static_cast<AActor*>(type->CreateNew());
	actor->Flags |= FlagJustSpawned;
	level->Thinkers.Link(actor, StatnumDefault);
	actor->Level = level;
	actor->EnableNetworking(true);
	ConstructActor(actor, pos, spawningMapThing);
	return actor;
}

void ConstructActor(AActor* actor, const TVector3<double>& pos, bool spawningMapThing)
{
	FLevelLocals* level = actor->Level;
	actor->SpawnTime = level->totaltime;
	actor->spawnorder = uint32_t(level->spawnindex++);

	actor->ConversationRoot = level->GetConversation(actor->GetClass()->ClassName);
	const int root = actor->ConversationRoot;
	actor->Conversation = root >= 0 && unsigned(root) < level->StrifeDialogues.Size() ? level->StrifeDialogues[unsigned(root)] : nullptr;

	actor->pos = pos;
	actor->picnum.SetInvalid();
	actor->health = actor->SpawnHealth();
	if (actor->Gravity == 0)
	{
		actor->flags |= MF_NOGRAVITY;
	}

	FRandom& rng = bglobal.Thinking ? pr_botspawnactor : pr_spawnactor;
	if (actor->flags3 & MF3_ISMONSTER)
	{
		if (G_SkillProperty(SKILLP_InstantReaction) || (actor->flags5 & MF5_ALWAYSFAST) || (*dmflags & DF_INSTANT_REACTION))
		{
			actor->reactiontime = 0;
		}
		actor->LastLookPlayerNumber = int8_t(rng() & 7);
		actor->TIDtoHate = 0;
	}

	// The first state is entered without running its action: the actor is
	// not in the world yet.
	if (FState* state = actor->SpawnState; (actor->curstate = state) != nullptr)
	{
		actor->tics = state->Tics;
		if (state->TicRange != 0)
		{
			actor->tics += pr_statetics(state->TicRange + 1);
		}
		actor->sprite = state->sprite;
		actor->frame = state->Frame;
		if (state->GetFullbright())
		{
			actor->renderflags |= RF_FULLBRIGHT;
		}
		else
		{
			actor->renderflags &= ~RF_FULLBRIGHT;
		}
	}
	actor->SectorNodes = nullptr;
	actor->RenderSectorNodes = nullptr;

	if (G_SkillProperty(SKILLP_FastMonsters))
	{
		if (auto* fastSpeed = static_cast<double*>(FindScriptVar(actor, NAME_FastSpeed)); fastSpeed != nullptr && *fastSpeed >= 0)
		{
			actor->Speed = *fastSpeed;
		}
	}

	actor->LinkToWorld(nullptr, spawningMapThing, nullptr);
	actor->Prev = actor->pos;
	actor->PrevRotation = actor->Angles;
	actor->PrevSectorGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
	actor->PrevFieldOfView = actor->player != nullptr ? actor->player->FOV : actor->CameraFOV;

	sector_t* sector = actor->Sector;
	const bool pawn = IsPlayerPawn(actor);
	if (sector != nullptr)
	{
		actor->floorz = actor->dropoffz = FloorHeight(sector, actor->pos.X, actor->pos.Y);
		actor->ceilingz = PlaneZAt(sector->ceilingplane, actor->pos.X, actor->pos.Y);
		if (pos.Z == Z_ON_FLOOR || pos.Z == Z_FLOAT_RANDOM)
		{
			actor->pos.Z = actor->floorz;
		}
		else if (pos.Z == Z_ON_CEILING)
		{
			actor->pos.Z = actor->ceilingz - actor->Height;
		}

		// Map things are placed on their own sector's planes, as the map
		// formats always placed them; a 3D floor or a step under the edge of
		// the radius must not lift them.
		if (spawningMapThing || (pawn && (actor->flags5 & MF5_NOINTERACTION)))
		{
			actor->floorsector = actor->ceilingsector = sector;
			actor->floorpic = sector->GetTexture(sector_t::floor);
			actor->ceilingpic = sector->GetTexture(sector_t::ceiling);
			actor->floorterrain = GetTerrain(sector, sector_t::floor);
		}
		else
		{
			P_FindFloorCeiling(actor, pawn ? 0 : FindOnlySpawnPosition);
		}
	}

	actor->SpawnPoint.X = pos.X;
	actor->SpawnPoint.Y = pos.Y;
	if (pos.Z == Z_ON_FLOOR)
	{
		actor->pos.Z = actor->floorz;
	}
	else if (pos.Z == Z_ON_CEILING)
	{
		actor->pos.Z = actor->ceilingz - actor->Height;
	}
	else if (pos.Z == Z_FLOAT_RANDOM)
	{
		const double space = actor->ceilingz - actor->Height - actor->floorz;
		// Floating monsters keep 40 units off the floor when there is room.
		if (space > 48)
		{
			actor->pos.Z = actor->floorz + (space - 40) * rng() / 256 + 40;
		}
		else
		{
			actor->pos.Z = actor->floorz;
		}
	}
	else
	{
		actor->SpawnPoint.Z = sector != nullptr ? actor->pos.Z - FloorHeight(sector, actor->pos.X, actor->pos.Y) : actor->pos.Z;
	}

	if (actor->FloatBobPhase == 255)
	{
		actor->FloatBobPhase = uint8_t(rng());
	}
	if (actor->flags2 & MF2_FLOORCLIP)
	{
		actor->AdjustFloorClip();
	}
	else
	{
		actor->Floorclip = 0;
	}

	const int oldlevel = actor->waterlevel;
	MeasureWaterDepth(actor, false);
	if (pawn)
	{
		static FActorHook hook("PlayDiveOrSurfaceSounds");
		VMValue argument(oldlevel);
		hook.Call(actor, &argument, 1, nullptr, 0);
	}

	if (!spawningMapThing)
	{
		actor->CallBeginPlay();
		if (actor->Flags & FlagDestroyed)
		{
			return;
		}
	}
	if ((level->flags & LEVEL_NOALLIES) && !pawn)
	{
		actor->flags &= ~MF_FRIENDLY;
	}
	if ((actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY))
	{
		level->total_monsters++;
	}
	if (actor->flags & MF_COUNTITEM)
	{
		level->total_items++;
	}
	if (actor->flags5 & MF5_COUNTSECRET)
	{
		level->total_secrets++;
	}
	// The floor scroller looks at every actor once after it enters.
	actor->flags8 |= MF8_INSCROLLSEC;
}

int AActor::SpawnHealth() const
{
	const int defaultHealth = GetDefaultByType(GetClass())->health;
	const int value = StartHealth != 0 ? StartHealth : defaultHealth;
	if (!(flags3 & MF3_ISMONSTER) || value == 0)
	{
		return value;
	}
	const double factor = G_SkillProperty((flags & MF_FRIENDLY) ? SKILLP_FriendlyHealth : SKILLP_MonsterHealth);
	const int adjusted = int(value * factor);
	return adjusted < 1 ? 1 : adjusted;
}

void AActor::CallBeginPlay()
{
	static FActorHook hook("BeginPlay");
	if (!hook.Call(this, nullptr, 0, nullptr, 0))
	{
		BeginPlay();
	}
}

void AActor::LevelSpawned()
{
	// Identical things placed side by side would otherwise animate in step.
	if (tics > 0 && !(flags4 & MF4_SYNCHRONIZED))
	{
		tics = 1 + (pr_spawnmapthing() % tics);
	}
	if (!(GetDefaultByType(GetClass())->flags & MF_DROPPED))
	{
		flags &= ~MF_DROPPED;
	}
	HandleSpawnFlags();
}

void AActor::HandleSpawnFlags()
{
	if (SpawnFlags & MTF_AMBUSH)
	{
		flags |= MF_AMBUSH;
	}
	if (SpawnFlags & SpawnDormant)
	{
		CallDeactivate(nullptr);
	}
	if (SpawnFlags & MTF_STANDSTILL)
	{
		flags4 |= MF4_STANDSTILL;
	}
	if (SpawnFlags & MTF_FRIENDLY)
	{
		flags |= MF_FRIENDLY;
		// A friend is not there to be killed.
		if ((flags & MF_COUNTKILL) && Level != nullptr)
		{
			flags &= ~MF_COUNTKILL;
			Level->total_monsters--;
		}
	}
	if (SpawnFlags & MTF_SHADOW)
	{
		flags |= MF_SHADOW;
		RenderStyle = LegacyRenderStyles[STYLE_Translucent];
		Alpha = 0.25;
	}
	else if (SpawnFlags & MTF_ALTSHADOW)
	{
		RenderStyle = LegacyRenderStyles[STYLE_None];
	}
	if ((SpawnFlags & SpawnSecret) && !(flags5 & MF5_COUNTSECRET))
	{
		flags5 |= MF5_COUNTSECRET;
		if (Level != nullptr)
		{
			Level->total_secrets++;
		}
	}
	if (SpawnFlags & SpawnNotCounted)
	{
		if (flags & MF_COUNTKILL)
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
	}
}

PClassActor* ClassForSpawn(FName name)
{
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr)
	{
		I_Error("Attempt to spawn actor of unknown type '%s'\n", name.GetChars());
	}
	if (!cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		I_Error("Attempt to spawn non-actor of type '%s'\n", name.GetChars());
	}
	return cls;
}

AActor* SpawnByName(FLevelLocals* level, FName name, const TVector3<double>& pos, replace_t allowreplacement)
{
	return AActor::StaticSpawn(level, ClassForSpawn(name), pos, allowreplacement, false);
}

bool AActor::IsMapActor()
{
	if (!GetClass()->IsDescendantOf(NAME_Inventory))
	{
		return true;
	}
	auto* owner = static_cast<AActor**>(FindScriptVar(this, NAME_Owner));
	if (owner == nullptr || *owner == nullptr)
	{
		return true;
	}
	if ((*owner)->Flags & FlagDestroyed)
	{
		*owner = nullptr;
		return true;
	}
	return false;
}
