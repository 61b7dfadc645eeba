// Water: how deep an actor stands in it, the splash of reaching a liquid
// surface, and sprites sinking into liquid floors.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/terrain.h"
#include "scripting/vm/value.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/touching_lists.h"
#include "utility/random.h"

namespace
{

FRandom pr_chunk("Chunk");

constexpr double NoWaterSurface = std::numeric_limits<double>::lowest();

// The splash channel and its attenuation: splashes are heard a little less
// far than ordinary sounds.
constexpr int SplashChannel = 3;
constexpr float SplashAttenuation = 1.001f;

sector_t* HeightSector(const sector_t* sector)
{
	return (sector->MoreFlags & SECMF_IGNOREHEIGHTSEC) ? nullptr : sector->heightsec;
}

bool WaterActorGone(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

// A splash actor of the class at pos: null for no class, an abstract class
// or one that did not survive its start.
AActor* SpawnSplashPart(AActor* thing, PClassActor* type, const TVector3<double>& pos)
{
	if (type == nullptr)
	{
		return nullptr;
	}
	AActor* part = AActor::StaticSpawn(thing->Level, type, pos, ALLOW_REPLACE);
	return WaterActorGone(part) ? nullptr : part;
}

// A draw shifted up as a 16.16 fixed-point speed. Scaling by a power of two
// gives the shifted value exactly, without overflowing for the large shifts a
// TERRAIN lump may ask for.
double ChunkSpeed(int draw, uint8_t shift)
{
	return std::ldexp(double(draw), int(shift) - 16);
}

// The terrain of a 3D floor's top surface.
int SlabTopTerrain(const F3DFloor* rover)
{
	const sector_t* model = rover->top.model != nullptr ? rover->top.model : rover->model;
	return model != nullptr ? TerrainOfPlane(model, rover->top.isCeiling) : DefaultTerrain;
}

// Whether the sector can hold an actor in water: underwater as a whole, or
// with a height sector's or 3D floors' water. In any other sector both kinds
// of measure find no water.
bool SectorMayHoldWater(const sector_t* sector)
{
	return sector != nullptr && ((sector->MoreFlags & SECMF_UNDERWATER) || HeightSector(sector) != nullptr ||
		(sector->e != nullptr && sector->e->extraFloors.Size() != 0));
}

} // namespace

double MeasureWaterDepth(AActor* actor, bool splash)
{
	actor->waterlevel = 0;
	actor->waterdepth = 0;
	sector_t* sector = actor->Sector;
	if (sector == nullptr)
	{
		return NoWaterSurface;
	}
	const double x = actor->pos.X, y = actor->pos.Y, z = actor->pos.Z;
	double surface = NoWaterSurface;
	if (sector->MoreFlags & SECMF_UNDERWATER)
	{
		actor->waterdepth = actor->Height;
	}
	else if (sector_t* hsec = HeightSector(sector); hsec == nullptr)
	{
		if (sector->e != nullptr)
		{
			for (F3DFloor* rover : sector->e->extraFloors)
			{
				if (!(rover->flags & FF_EXISTS) || (rover->flags & FF_SOLID)) continue;
				if (!(rover->flags & FF_SWIMMABLE) && !(splash && rover->alpha != 0)) continue;
				const double top = PlaneRefZ(rover->top, x, y);
				if (top <= z || PlaneRefZ(rover->bottom, x, y) > z + actor->Height / 2) continue;
				surface = top;
				actor->waterdepth = top - z;
				break;
			}
		}
	}
	else
	{
		surface = hsec->floorplane.ZatPoint(x, y);
		if (splash || (hsec->MoreFlags & (SECMF_UNDERWATER | SECMF_FORCEDUNDERWATER)))
		{
			actor->waterdepth = surface - z;
			if (actor->waterdepth <= 0 && !(hsec->MoreFlags & SECMF_FAKEFLOORONLY) &&
				z + actor->Height > hsec->ceilingplane.ZatPoint(x, y))
			{
				actor->waterdepth = actor->Height;
			}
		}
	}
	if (actor->waterdepth < 0)
	{
		actor->waterdepth = 0;
	}
	const double depth = actor->waterdepth;
	if (depth > actor->Height / 2)
	{
		const bool eyesUnder =
			depth >= actor->Height || (actor->player != nullptr && depth >= actor->player->viewheight);
		actor->waterlevel = eyesUnder ? 3 : 2;
	}
	else if (depth > 0)
	{
		actor->waterlevel = 1;
	}
	return surface;
}

void AActor::SplashCheck()
{
	const double surface = MeasureWaterDepth(this, true);
	if (boomwaterlevel == 0 && waterlevel != 0)
	{
		P_HitWater(this, Sector, TVector3<double>(pos.X, pos.Y, surface), true, true, false, 0);
		if (Flags & FlagDestroyed) return;
	}
	boomwaterlevel = uint8_t(waterlevel);
}

namespace
{

// What the measures find in a sector that holds no water, without taking
// them.
void ClearWaterLevels(AActor* actor, bool splash)
{
	actor->waterlevel = 0;
	actor->waterdepth = 0;
	if (splash)
	{
		actor->boomwaterlevel = 0;
	}
}

// The update with its measures and a player's sounds, out of line of the
// shortcut below.
[[gnu::noinline]] void MeasureWaterLevels(AActor* actor, bool splash)
{
	const int oldlevel = actor->waterlevel;
	if (!SectorMayHoldWater(actor->Sector))
	{
		ClearWaterLevels(actor, splash);
	}
	else
	{
		if (splash)
		{
			actor->SplashCheck();
			if (actor->Flags & FlagDestroyed) return;
		}
		MeasureWaterDepth(actor, false);
	}
	if (actor->player != nullptr)
	{
		actor->PlayDiveOrSurfaceSounds(oldlevel);
	}
}

} // namespace

void AActor::UpdateWaterLevel(bool splash)
{
	// Most actors of a level stand in a sector that can hold no water every
	// tic, and only a player's level changes make a sound.
	if (player == nullptr && !SectorMayHoldWater(Sector))
	{
		ClearWaterLevels(this, splash);
		return;
	}
	MeasureWaterLevels(this, splash);
}

void AActor::PlayDiveOrSurfaceSounds(int oldlevel)
{
	static FActorHook hook("PlayDiveOrSurfaceSounds");
	VMValue argument(oldlevel);
	hook.Call(this, &argument, 1, nullptr, 0);
}

bool P_HitWater(AActor* thing, sector_t* sec, const TVector3<double>& pos, bool checkabove, bool alert, bool force,
	int flags)
{
	if (thing->player != nullptr && (thing->player->cheats & CF_PREDICTING))
	{
		return false;
	}
	if (checkabove)
	{
		double compare = thing->pos.Z + thing->Height / 2;
		if (thing->flags & MF_MISSILE)
		{
			compare -= thing->Vel.Z;
		}
		if (pos.Z > compare)
		{
			return false;
		}
	}

	int terrainnum = -1;
	sector_t* splashSector = sec;
	if (!force && sec->e != nullptr)
	{
		for (F3DFloor* rover : sec->e->extraFloors)
		{
			if (!(rover->flags & FF_EXISTS)) continue;
			const double top = PlaneRefZ(rover->top, pos.X, pos.Y);
			if (top > pos.Z - 0.5 && top < pos.Z + 0.5 &&
				((rover->flags & (FF_SOLID | FF_SWIMMABLE)) || rover->alpha >= 255))
			{
				terrainnum = SlabTopTerrain(rover);
				break;
			}
			const double bottom = PlaneRefZ(rover->bottom, pos.X, pos.Y);
			if (pos.Z > bottom && bottom >= thing->floorz)
			{
				return false;
			}
		}
	}
	if (terrainnum < 0)
	{
		sector_t* hsec = HeightSector(sec);
		const bool useHeightFloor = hsec != nullptr && !(!force && (hsec->MoreFlags & SECMF_CLIPFAKEPLANES));
		terrainnum = TerrainOfPlane(useHeightFloor ? hsec : sec, sector_t::floor);
		splashSector = hsec != nullptr ? hsec : sec;
	}
	const FTerrainDef* terrain = TerrainRecord(terrainnum);
	if (terrain == nullptr)
	{
		return false;
	}
	const int splashnum = terrain->Splash;
	if (splashnum == -1 || unsigned(splashnum) >= Splashes.Size())
	{
		return terrain->IsLiquid;
	}

	if (thing->player != nullptr && terrain->DamageOnLand && terrain->DamageAmount != 0 &&
		(thing->Level->time & terrain->DamageTimeMask) != 0)
	{
		P_DamageMobj(thing, nullptr, nullptr, terrain->DamageAmount, terrain->DamageMOD);
		if (WaterActorGone(thing)) return terrain->IsLiquid;
	}

	if (thing->waterlevel >= 1 && pos.Z <= thing->floorz)
	{
		return terrain->IsLiquid;
	}
	if (!(flags & THW_NOVEL) && ((thing->flags3 & MF3_ISMONSTER) || thing->player != nullptr) && thing->Vel.Z >= -6 &&
		!force)
	{
		return terrain->IsLiquid;
	}

	const FSplashKind& splash = Splashes[unsigned(splashnum)];
	const bool smallsplash = (flags & THW_SMALL) || thing->Mass <= 9;
	AActor* last = nullptr;
	if (!(thing->flags3 & MF3_DONTSPLASH))
	{
		if (smallsplash && splash.SmallSplash != nullptr)
		{
			if (AActor* mo = SpawnSplashPart(thing, splash.SmallSplash, pos))
			{
				mo->target = thing;
				mo->Floorclip += splash.SmallSplashClip;
				last = mo;
			}
		}
		else
		{
			if (AActor* mo = SpawnSplashPart(thing, splash.SplashChunk, pos))
			{
				mo->target = thing;
				if (splash.ChunkXVelShift != 255)
				{
					mo->Vel.X = ChunkSpeed(pr_chunk.Random2(), splash.ChunkXVelShift);
				}
				if (splash.ChunkYVelShift != 255)
				{
					mo->Vel.Y = ChunkSpeed(pr_chunk.Random2(), splash.ChunkYVelShift);
				}
				mo->Vel.Z = splash.ChunkBaseZVel + ChunkSpeed(pr_chunk(), splash.ChunkZVelShift);
				last = mo;
			}
			if (AActor* mo = SpawnSplashPart(thing, splash.SplashBase, pos))
			{
				mo->target = thing;
				last = mo;
			}
			if (thing->player != nullptr && alert && !splash.NoAlert)
			{
				P_NoiseAlert(thing, thing, true);
			}
		}
		const FSoundID sound(smallsplash ? splash.SmallSplashSound : splash.NormalSplashSound);
		if (last != nullptr)
		{
			S_Sound(last, SplashChannel, 0, sound, 1.f, SplashAttenuation);
		}
		else
		{
			S_Sound(thing->Level, pos, SplashChannel, 0, sound, 1.f, SplashAttenuation);
		}
	}
	if (splashSector != sec)
	{
		return false;
	}
	return terrain->IsLiquid;
}

int P_GetThingFloorType(AActor* thing)
{
	if (thing->floorterrain >= 0)
	{
		return thing->floorterrain;
	}
	return TerrainOfPlane(thing->Sector, sector_t::floor);
}

void AActor::AdjustFloorClip()
{
	if (flags3 & MF3_SPECIALFLOORCLIP)
	{
		return;
	}
	const double oldclip = Floorclip;
	double shallowest = std::numeric_limits<double>::max();
	bool counted = false;
	auto count = [&](int terrainnum) {
		const FTerrainDef* terrain = TerrainRecord(terrainnum);
		const double clip = terrain != nullptr ? terrain->FootClip : 0;
		shallowest = std::min(shallowest, clip);
		counted = true;
	};
	for (msecnode_t* node = SectorNodes; node != nullptr; node = node->thingnext)
	{
		sector_t* sector = node->sector;
		if (HeightSector(sector) != nullptr)
		{
			continue;
		}
		const DVector2 offset =
			Level != nullptr && Sector != nullptr ? Level->Displacement(Sector->PortalGroup, sector->PortalGroup) : DVector2();
		const double x = pos.X + offset.X, y = pos.Y + offset.Y;
		if (pos.Z == sector->floorplane.ZatPoint(x, y))
		{
			count(TerrainOfPlane(sector, sector_t::floor));
		}
		else if (sector->e != nullptr)
		{
			for (F3DFloor* rover : sector->e->extraFloors)
			{
				if ((rover->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
				if (pos.Z == PlaneRefZ(rover->top, x, y))
				{
					count(SlabTopTerrain(rover));
				}
			}
		}
	}
	Floorclip = counted ? shallowest : 0;
	if (player != nullptr && player->mo == this && oldclip != Floorclip)
	{
		player->viewheight -= oldclip - Floorclip;
		player->deltaviewheight = ViewHeightDelta(player);
	}
}
