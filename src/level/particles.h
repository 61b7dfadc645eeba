#pragma once
// The level's particles: small squares (or textured quads) with a position,
// velocity, size, opacity and lifetime, kept in one fixed pool with 16-bit
// links. The simulation moves them (simulation/movement/particles.cpp);
// the renderers draw them from per-subsector lists.

#include <cstdint>

#include "console/cvars.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "utility/vectors.h"

struct subsector_t;

// No particle: the end of a list.
constexpr uint16_t PARTICLE_NONE = 0xFFFF;

// Bits of particle_t::Flags. Bits not named here are kept for the spawning
// natives and the renderers.
enum : uint16_t
{
	PTF_FULLBRIGHT = 0x0001,
	PTF_IGNOREFREEZE = 0x0020,
	PTF_ROLL = 0x0040,
	PTF_REPLACE = 0x0080,
	PTF_LOCALANIM = 0x0200,
	PTF_NEGFADE = 0x0400,
	// A rolled visual thinker keeps the level's pixel stretch.
	PTF_STRETCHPIXELS = 0x4000,
};

struct particle_t
{
	subsector_t* ownerSubsector = nullptr;
	TVector3<double> Pos = { 0, 0, 0 };
	TVector3<float> Vel = { 0, 0, 0 };
	TVector3<float> accel = { 0, 0, 0 };
	float size = 0;
	float sizestep = 0;
	float fadestep = 0;
	float Alpha = 0;
	int32_t lifetime = 0;
	// 0xRRGGBB with the nearest palette index in the top byte.
	int32_t SColor = 0;
	FTextureID Texture;
	int32_t style = 0;
	float Roll = 0;
	float rollvel = 0;
	float rollacc = 0;
	uint16_t nextActive = 0;
	uint16_t nextInSubsector = 0;
	uint16_t prevActive = 0;
	uint16_t Flags = 0;
	FStandaloneAnimation animData;
};

struct FLevelLocals;

// Rebuilds the level's pool for -numparticles or r_maxparticles (100 to
// 65535 particles); every particle goes.
void P_InitParticles(FLevelLocals* level);
// Every particle goes; the pool is the free list in index order.
void P_ClearParticles(FLevelLocals* level);

EXTERN_CVAR(Int, r_maxparticles)
