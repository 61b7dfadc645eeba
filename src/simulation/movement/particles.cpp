// The level's particle pool: taking and freeing particles, the generic
// spawner, the per-tic move and the per-frame subsector lists, and the
// packed colours they are drawn in.

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/sector_portals.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/visual_thinker.h"
#include "simulation/movement/world_links.h"
#include "textures/palette.h"
#include "textures/texture_animator.h"
#include "utility/random.h"

CVAR(Bool, r_particles, true, 0)

namespace
{

// Colours are looked up often with few distinct values: the palette search
// runs once per colour for the life of the process.
std::unordered_map<uint32_t, int32_t>& ParticleColorCache()
{
	static std::unordered_map<uint32_t, int32_t> cache(1);
	return cache;
}

void UnlinkActive(FLevelLocals* level, particle_t& particle)
{
	TArray<particle_t>& pool = level->ParticlePool;
	if (particle.prevActive != PARTICLE_NONE) pool[particle.prevActive].nextActive = particle.nextActive;
	else level->ParticleActiveHead = particle.nextActive;
	if (particle.nextActive != PARTICLE_NONE) pool[particle.nextActive].prevActive = particle.prevActive;
	else level->ParticleActiveTail = particle.prevActive;
}

// Zeroes the particle and puts it at the head of the free list.
void FreeParticle(FLevelLocals* level, uint16_t index)
{
	particle_t& particle = level->ParticlePool[index];
	UnlinkActive(level, particle);
	particle = particle_t();
	particle.nextActive = uint16_t(level->ParticleFreeHead);
	level->ParticleFreeHead = index;
}

// The render subsector at a particle's position; a particle flown far off
// the map is held to the fixed-point range rather than overflowing it.
subsector_t* SubsectorAt(FLevelLocals* level, const TVector3<double>& pos)
{
	const double x = std::clamp(pos.X, -32767.0, 32767.0);
	const double y = std::clamp(pos.Y, -32767.0, 32767.0);
	return PointInRenderSubsector(level, int(x * 65536), int(y * 65536));
}

// The oldest particle goes so that a new one can be taken.
void RecycleOldest(FLevelLocals* level)
{
	if (level->ParticleActiveTail == PARTICLE_NONE) return;
	FreeParticle(level, uint16_t(level->ParticleActiveTail));
}

} // namespace

int32_t MakeParticleColor(uint32_t color)
{
	auto& cache = ParticleColorCache();
	const auto found = cache.find(color);
	if (found != cache.end()) return found->second;
	const PalEntry entry(color);
	const int index = BestColor(GPalette.GameColors, entry.r, entry.g, entry.b);
	const int32_t packed = int32_t(color | (uint32_t(index) << 24));
	cache.emplace(color, packed);
	return packed;
}

particle_t* NewParticle(FLevelLocals* level, bool replace)
{
	if (level->ParticleFreeHead == PARTICLE_NONE)
	{
		if (!replace) return nullptr;
		RecycleOldest(level);
		if (level->ParticleFreeHead == PARTICLE_NONE) return nullptr;
	}
	const uint16_t index = uint16_t(level->ParticleFreeHead);
	particle_t& particle = level->ParticlePool[index];
	level->ParticleFreeHead = particle.nextActive;
	particle.nextActive = uint16_t(level->ParticleActiveHead);
	particle.prevActive = PARTICLE_NONE;
	if (level->ParticleActiveHead == PARTICLE_NONE) level->ParticleActiveTail = index;
	else level->ParticlePool[level->ParticleActiveHead].prevActive = index;
	level->ParticleActiveHead = index;
	return &particle;
}

void P_SpawnParticle(FLevelLocals* level, const TVector3<double>& pos, const TVector3<double>& vel,
	const TVector3<double>& accel, uint32_t color, double startalpha, int lifetime, double size, double fadestep,
	double sizestep, int flags, FTextureID texture, int style, double startroll, double rollvel, double rollacc)
{
	particle_t* particle = NewParticle(level, (flags & PTF_REPLACE) != 0);
	if (particle == nullptr) return;
	particle->Pos = pos;
	particle->Vel = TVector3<float>(float(vel.X), float(vel.Y), float(vel.Z));
	particle->accel = TVector3<float>(float(accel.X), float(accel.Y), float(accel.Z));
	particle->SColor = MakeParticleColor(color);
	particle->Alpha = float(startalpha);
	// A lifetime of 0 or less would make 1/lifetime infinite or negative:
	// such a particle does not fade and expires on its first tic anyway.
	const bool keepFade = fadestep >= 0 || (fadestep > -1 && (flags & PTF_NEGFADE));
	if (keepFade) particle->fadestep = float(fadestep);
	else particle->fadestep = lifetime > 0 ? 1.f / float(lifetime) : 0.f;
	particle->lifetime = lifetime;
	particle->size = float(size);
	particle->sizestep = float(sizestep);
	particle->Texture = texture;
	particle->style = style;
	particle->Roll = float(startroll);
	particle->rollvel = float(rollvel);
	particle->rollacc = float(rollacc);
	particle->Flags = uint16_t(flags);
	if (flags & PTF_LOCALANIM) texAnimator.InitStandaloneAnimation(particle->animData, texture, uint32_t(level->maptime));
}

particle_t* JitterParticle(FLevelLocals* level, int lifetime, double drift)
{
	particle_t* particle = NewParticle(level, false);
	if (particle == nullptr) return nullptr;
	// One draw per component, z first.
	auto jitter = [&](double scale) { return float((ClientRandom() - 128) * drift / scale); };
	particle->Vel.Z = jitter(4096);
	particle->Vel.Y = jitter(4096);
	particle->Vel.X = jitter(4096);
	particle->accel.Z = jitter(16384);
	particle->accel.Y = jitter(16384);
	particle->accel.X = jitter(16384);
	particle->Alpha = 1.f;
	particle->lifetime = lifetime;
	particle->fadestep = lifetime > 0 ? 1.f / float(lifetime) : 0.f;
	return particle;
}

void P_ThinkParticles(FLevelLocals* level)
{
	TArray<particle_t>& pool = level->ParticlePool;
	const bool frozen = level->frozenstate != 0;
	uint32_t index = level->ParticleActiveHead;
	while (index != PARTICLE_NONE)
	{
		particle_t& particle = pool[index];
		const uint32_t next = particle.nextActive;
		if (frozen && !(particle.Flags & PTF_IGNOREFREEZE))
		{
			if (particle.Flags & PTF_LOCALANIM) particle.animData.SwitchTic += 1.0;
			index = next;
			continue;
		}
		particle.Alpha -= particle.fadestep;
		particle.size += particle.sizestep;
		if (particle.Alpha <= 0 || --particle.lifetime <= 0 || particle.size <= 0)
		{
			FreeParticle(level, uint16_t(index));
			index = next;
			continue;
		}
		const DVector2 moved = level->GetPortalOffsetPosition(particle.Pos.X, particle.Pos.Y, particle.Vel.X, particle.Vel.Y);
		particle.Pos.X = moved.X;
		particle.Pos.Y = moved.Y;
		particle.Pos.Z += particle.Vel.Z;
		particle.Vel += particle.accel;
		if (particle.Flags & PTF_ROLL)
		{
			particle.Roll += particle.rollvel;
			particle.rollvel += particle.rollacc;
		}
		subsector_t* subsector = SubsectorAt(level, particle.Pos);
		particle.ownerSubsector = subsector;
		sector_t* sector = subsector != nullptr ? subsector->sector : nullptr;
		if (sector != nullptr)
		{
			if (!PortalBlocksMovement(sector, sector_t::ceiling))
			{
				if (particle.Pos.Z > PortalPlaneZ(sector, sector_t::ceiling))
				{
					const FSectorPortal* portal = SectorPortal(sector, sector_t::ceiling);
					particle.Pos.X += portal->mDisplacement.X;
					particle.Pos.Y += portal->mDisplacement.Y;
					particle.ownerSubsector = nullptr;
				}
			}
			else if (!PortalBlocksMovement(sector, sector_t::floor) && particle.Pos.Z < PortalPlaneZ(sector, sector_t::floor))
			{
				const FSectorPortal* portal = SectorPortal(sector, sector_t::floor);
				particle.Pos.X += portal->mDisplacement.X;
				particle.Pos.Y += portal->mDisplacement.Y;
				particle.ownerSubsector = nullptr;
			}
		}
		index = next;
	}
}

void P_FindParticleSubsectors(FLevelLocals* level)
{
	// Visual thinkers are drawn whatever the particle setting says.
	P_FindVisualThinkerSubsectors(level);
	TArray<uint16_t>& heads = level->ParticleSubsectorHeads;
	heads.Resize(level->subsectors.Size());
	for (uint16_t& head : heads) head = PARTICLE_NONE;
	if (!r_particles) return;
	TArray<particle_t>& pool = level->ParticlePool;
	for (uint32_t index = level->ParticleActiveHead; index != PARTICLE_NONE; index = pool[index].nextActive)
	{
		particle_t& particle = pool[index];
		if (particle.ownerSubsector == nullptr)
			particle.ownerSubsector = SubsectorAt(level, particle.Pos);
		if (particle.ownerSubsector == nullptr) continue;
		const unsigned slot = unsigned(particle.ownerSubsector - level->subsectors.Data());
		if (slot >= heads.Size()) continue;
		particle.nextInSubsector = heads[slot];
		heads[slot] = uint16_t(index);
	}
}
