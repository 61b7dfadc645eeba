#pragma once
// Decals: pictures stuck on walls, and the thinkers that fade, stretch,
// slide or recolour them over time. The decal library fills them from its
// definitions when one is spawned.

#include <cstdint>

#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

// The status numbers decals and their animation thinkers live under.
enum : int
{
	STAT_DECAL = 35,
	STAT_DECALTHINKER = 36,
};

// Bits of DBaseDecal::RenderFlags.
enum : uint16_t
{
	DECAL_FLIPX = 0x1,
	DECAL_FLIPY = 0x2,
	DECAL_FULLBRIGHT = 0x10,
	DECAL_RANDOMFLIPX = 0x100,
	DECAL_RANDOMFLIPY = 0x200,
	DECAL_WALLSPRITE = 0x1000,
};

class DBaseDecal : public DThinker
{
	DECLARE_CLASS(DBaseDecal, DThinker)
public:
	// A remap table number (table in bits 16 to 23), 0 for none.
	uint32_t Translation = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	FTextureID PicNum;
	double Alpha = 1.0;
	FRenderStyle RenderStyle;
	uint16_t RenderFlags = 0;
	// The shade of a shaded decal: 0xRRGGBB with the palette index nearest
	// to it in bits 24 to 31.
	uint32_t AlphaColor = 0;

	void SetShade(uint32_t color) { AlphaColor = color; }
};

// A thinker that changes one decal between two times of its level (tics).
class DDecalThinker : public DThinker
{
	DECLARE_CLASS(DDecalThinker, DThinker)
public:
	TObjPtr<DBaseDecal> TheDecal{};
	int TimeToStart = 0;
	int TimeToEnd = 0;
};

class DDecalFader : public DDecalThinker
{
	DECLARE_CLASS(DDecalFader, DDecalThinker)
public:
	// -1 until the fade starts and takes the decal's alpha.
	double StartTrans = -1;
};

class DDecalStretcher : public DDecalThinker
{
	DECLARE_CLASS(DDecalStretcher, DDecalThinker)
public:
	double GoalX = 0;
	double GoalY = 0;
	bool bStretchX = false;
	bool bStretchY = false;
	bool bStarted = false;
};

class DDecalSlider : public DDecalThinker
{
	DECLARE_CLASS(DDecalSlider, DDecalThinker)
public:
	double DistY = 0;
	bool bStarted = false;
};

class DDecalColorer : public DDecalThinker
{
	DECLARE_CLASS(DDecalColorer, DDecalThinker)
public:
	uint32_t StartColor = 0;
	uint32_t GoalColor = 0;
};

class FDecalTemplate;
struct F3DFloor;
struct FLevelLocals;
struct side_t;

// A decal left by an impact: bullets, blood, scorch marks. Until wall
// decals are built, a creation is handed to EffectRequestObserver
// (simulation/movement/effects.h) and nothing is stuck on the wall.
class DImpactDecal : public DBaseDecal
{
	DECLARE_CLASS(DImpactDecal, DBaseDecal)
public:
	// color: 0 for the definition's own, else 0x01RRGGBB.
	static DImpactDecal* StaticCreate(FLevelLocals* level, FName decalName, const TVector3<double>& pos, side_t* wall,
		F3DFloor* ffloor, uint32_t color = 0, uint32_t translation = 0);
	static DImpactDecal* StaticCreate(FLevelLocals* level, const FDecalTemplate* decal, const TVector3<double>& pos,
		side_t* wall, F3DFloor* ffloor, uint32_t color = 0, uint32_t translation = 0);
};
