#pragma once
// A LevelBuilder arena full of moving actors, run for a number of tics with
// fixed seeds; the bits of every position and velocity are hashed so that
// builds with other optimisation and other machines can be compared. The
// test program and the tick benchmark share it. Header only.
//
// West (sector 0): a gentle slope rising westward, icy, ceiling 512.
// East (sector 1): floor 0, ceiling 256, a pool (a swimmable slab from 0 to
// 40) and a solid platform from 100 to 116; its ceiling is a linked portal
// that leads up into the west half.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "world/actor.h"
#include "simulation/movement/extra_floors.h"
// Found beside this header, for the benchmarks that include it by path.
#include "level_builder.h"

namespace testsupport
{

// The defaults of the arena's walkers, looping in one ten-tic state. The
// arena's hash, recorded by the tests and checked by the tick benchmark,
// depends on every one of them.
inline void SetWalkerDefaults(AActor* defaults, FState& loop)
{
	defaults->Height = 56;
	defaults->radius = 16;
	defaults->health = 100;
	defaults->Gravity = 1;
	defaults->Friction = 1;
	defaults->MaxStepHeight = 24;
	defaults->MaxDropOffHeight = 24;
	defaults->MaxSlopeSteepness = 46342. / 65536;
	defaults->LandingSpeed = -8;
	defaults->Mass = 100;
	defaults->renderradius = -1;
	defaults->flags &= ~(MF_NOBLOCKMAP | MF_NOSECTOR | MF_NOGRAVITY);
	loop.UseFlags = 1;
	loop.Tics = 10;
	loop.NextState = &loop;
	defaults->SpawnState = &loop;
}

class MovementArena
{
public:
	// cls: the actor class to spawn (defaults already made); the actors get
	// their kinds and speeds from the seed.
	MovementArena(PClassActor* cls, int actorCount, uint64_t seed) : state(seed)
	{
		Build();
		::Level = &map.level;
		for (int i = 0; i < actorCount; i++)
		{
			const double x = Range(-1000, 1000), y = Range(-1000, 1000);
			AActor* mo = AActor::StaticSpawn(&map.level, cls, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
			if (mo == nullptr) continue;
			switch (i % 4)
			{
			case 0:
				mo->flags |= MF_SOLID;
				mo->flags2 |= MF2_SLIDESONWALLS;
				break;
			case 1: mo->flags |= MF_SOLID; break;
			case 2:
				mo->flags |= MF_NOGRAVITY | MF_FLOAT;
				mo->flags &= ~MF_SOLID;
				mo->pos.Z += Range(0, 150);
				break;
			default: mo->flags &= ~MF_SOLID; break;
			}
			actors.push_back(mo);
			Kick(mo, i);
		}
	}

	// One game tic: every actor moves, then the clocks advance. Every second
	// of game time the actors get new speeds.
	void Tic()
	{
		for (size_t i = 0; i < actors.size(); i++)
		{
			AActor* mo = actors[i];
			if (mo->Flags & FlagDestroyed) continue;
			if (map.level.maptime % 35 == 34) Kick(mo, int(i));
			mo->Tick();
		}
		map.level.maptime++;
		map.level.time++;
	}

	// FNV-1a over the bits of every position and velocity, in spawn order.
	uint64_t Hash() const
	{
		uint64_t hash = 0xcbf29ce484222325ull;
		auto mix = [&hash](double value) {
			uint64_t bits;
			memcpy(&bits, &value, sizeof(bits));
			for (int i = 0; i < 8; i++)
			{
				hash ^= (bits >> (i * 8)) & 0xff;
				hash *= 0x100000001b3ull;
			}
		};
		for (AActor* mo : actors)
		{
			if (mo->Flags & FlagDestroyed)
			{
				mix(-1);
				continue;
			}
			mix(mo->pos.X);
			mix(mo->pos.Y);
			mix(mo->pos.Z);
			mix(mo->Vel.X);
			mix(mo->Vel.Y);
			mix(mo->Vel.Z);
		}
		return hash;
	}

	LevelBuilder map;
	std::vector<AActor*> actors;

private:
	void Build()
	{
		map.AddSector(0, 512);
		map.AddSector(0, 256);
		map.AddSector(0, 40);
		map.AddSector(100, 116);
		map.AddLine(0, 1024, 0, -1024, 0, 1);
		map.AddLine(-1024, 1024, 0, 1024, 0);
		map.AddLine(0, -1024, -1024, -1024, 0);
		map.AddLine(-1024, -1024, -1024, 1024, 0);
		map.AddLine(0, 1024, 1024, 1024, 1);
		map.AddLine(1024, 1024, 1024, -1024, 1);
		map.AddLine(1024, -1024, 0, -1024, 1);
		map.SplitAtX(0, 0, 1);
		map.Finish();
		// Rising by a tenth of a unit per unit westward.
		secplane_t& slope = map.Sector(0)->floorplane;
		const double nz = 1 / std::sqrt(1.01);
		slope.normal = { 0.1 * nz, 0, nz };
		slope.D = 0;
		slope.negiC = -1 / nz;
		// Ice: the sector's own friction.
		map.Sector(0)->friction = 0.97;
		map.Sector(0)->movefactor = 0.01;
		map.Sector(0)->Flags |= 0x10;
		for (sector_t& sector : map.level.sectors) sector.centerspot = { 512, 0 };
		P_Add3DFloor(map.Sector(1), map.Sector(2), map.Line(0), FF_EXISTS | FF_SWIMMABLE | FF_RENDERPLANES, 128);
		P_Add3DFloor(map.Sector(1), map.Sector(3), map.Line(0), FF_EXISTS | FF_SOLID | FF_RENDERPLANES, 255);
		map.LinkedPortal(1, sector_t::ceiling, 256, -1024, 0);
		map.level.gravity = 800;
	}

	void Kick(AActor* mo, int index)
	{
		mo->Vel.X = Range(-12, 12);
		mo->Vel.Y = Range(-12, 12);
		if (index % 4 == 2) mo->Vel.Z = Range(-2, 2);
		else if (index % 4 == 3) mo->Vel.Z = Range(0, 6);
	}

	// xorshift64*, with results rounded to 1/256 so that they are exact on
	// every machine.
	double Range(double lo, double hi)
	{
		state ^= state >> 12;
		state ^= state << 25;
		state ^= state >> 27;
		const uint64_t bits = (state * 0x2545F4914F6CDD1Dull) >> 40;
		return lo + std::floor((hi - lo) * double(bits) / double(1ull << 24) * 256) / 256;
	}

	uint64_t state;
};

} // namespace testsupport
