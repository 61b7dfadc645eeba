#pragma once
// Decals: pictures stuck on walls, and the thinkers that fade, stretch,
// slide or recolour them over time. The decal library fills them from its
// definitions when one is spawned.

#include <cstdint>

#include "console/cvars.h"
#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

// The status numbers decals and their animation thinkers live under:
// permanent decals (map decal actors), impact decals (shots, blood,
// explosions), whose list runs oldest first, and the animators.
enum : int
{
	STAT_DECAL = 1,
	STAT_AUTODECAL = 2,
	STAT_DECALTHINKER = 36,
};

// Bits of DBaseDecal::RenderFlags. The relative-height and clip bits are
// set when the decal is stuck to its wall; the rest come from the
// definition.
enum : uint32_t
{
	DECAL_FLIPX = 0x1,
	DECAL_FLIPY = 0x2,
	DECAL_FULLBRIGHT = 0x10,
	// Only in a definition: the flip is chosen when a decal is made.
	DECAL_RANDOMFLIPX = 0x100,
	DECAL_RANDOMFLIPY = 0x200,
	DECAL_WALLSPRITE = 0x1000,
	DECAL_INVISIBLE = 0x8000,

	DECAL_REL_MASK = 0x300,
	DECAL_REL_UPPER = 0x100,
	DECAL_REL_LOWER = 0x200,
	DECAL_REL_MID = 0x300,
	DECAL_CLIP_MASK = 0xC00,
	DECAL_CLIP_UPPER = 0x400,
	DECAL_CLIP_MID = 0x800,
	DECAL_CLIP_LOWER = 0xC00,
};

class FDecalTemplate;
class FDecalBase;
class AActor;
struct F3DFloor;
struct FLevelLocals;
struct side_t;
struct sector_t;
struct vertex_t;

class DBaseDecal : public DThinker
{
	DECLARE_CLASS(DBaseDecal, DThinker)
public:
	// The wall list of the side, oldest first.
	TObjPtr<DBaseDecal> WallNext{};
	TObjPtr<DBaseDecal> WallPrev{};
	// Where along the side, 0 at its left vertex and 1 at its right one.
	double LeftDistance = 0;
	// Height relative to the texture anchor the DECAL_REL_ bits name.
	double Z = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	double Alpha = 1.0;
	// The shade of a shaded decal: 0xRRGGBB with the palette index nearest
	// to it in bits 24 to 31.
	uint32_t AlphaColor = 0;
	// A remap table number (table in bits 16 to 23), 0 for none.
	uint32_t Translation = 0;
	FTextureID PicNum;
	uint32_t RenderFlags = 0;
	FRenderStyle RenderStyle;
	side_t* Side = nullptr;
	// The model sector of the 3D floor the decal is stuck to, else null.
	sector_t* Sector = nullptr;

	void Construct(double z);
	void Construct(const AActor* basis);
	void Construct(const DBaseDecal* basis);

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	// An impact decal leaves the level's count; a permanent one has none.
	virtual void Expired() {}
	virtual DBaseDecal* CloneSelf(const FDecalTemplate* tpl, double x, double y, double z, side_t* wall,
		F3DFloor* ffloor) const;

	// Leaves the side's list.
	void Remove();
	TVector2<double> GetXY(side_t* side) const;
	double GetRealZ(const side_t* side) const;
	void SetShade(uint32_t rgb);
	void SetShade(int r, int g, int b);
	// Appends the decal to the side's list and anchors it; the texture to
	// check, or an invalid id when the decal cannot stay there.
	FTextureID StickToWall(side_t* wall, double x, double y, F3DFloor* ffloor);
	void CalcFracPos(side_t* wall, double x, double y);
	void Spread(const FDecalTemplate* tpl, side_t* wall, double x, double y, double z, F3DFloor* ffloor);

	struct SpreadInfo;

private:
	void SpreadLeft(double r, vertex_t* v1, side_t* feelwall, F3DFloor* ffloor, SpreadInfo* info);
	void SpreadRight(double r, side_t* feelwall, double wallsize, F3DFloor* ffloor, SpreadInfo* info);
};

// A decal left by an impact: bullets, blood, scorch marks. They count
// against cl_maxdecals, the oldest going first.
class DImpactDecal : public DBaseDecal
{
	DECLARE_CLASS(DImpactDecal, DBaseDecal)
public:
	void Expired() override;
	DBaseDecal* CloneSelf(const FDecalTemplate* tpl, double x, double y, double z, side_t* wall,
		F3DFloor* ffloor) const override;

	// Keeps the level's impact decals within cl_maxdecals by destroying the
	// oldest.
	void CheckMax();

	// color: 0 for the definition's own, else an RGB shade.
	static DImpactDecal* StaticCreate(FLevelLocals* level, FName decalName, const TVector3<double>& pos, side_t* wall,
		F3DFloor* ffloor, uint32_t color = 0, uint32_t translation = 0);
	// A permanent decal is a base decal, never counted or capped.
	static DBaseDecal* StaticCreate(FLevelLocals* level, const FDecalTemplate* decal, const TVector3<double>& pos,
		side_t* wall, F3DFloor* ffloor, uint32_t color = 0, uint32_t translation = 0, bool permanent = false);
};

// A thinker that changes one decal between two times of its level (tics).
class DDecalThinker : public DThinker
{
	DECLARE_CLASS(DDecalThinker, DThinker)
public:
	TObjPtr<DBaseDecal> TheDecal{};
	int TimeToStart = 0;
	int TimeToEnd = 0;

	void Serialize(FSerializer& arc) override;

protected:
	// The common start of a tic: false while the thinker waits, or when it
	// ended because its decal is gone.
	bool ReadyToRun();
};

class DDecalFader : public DDecalThinker
{
	DECLARE_CLASS(DDecalFader, DDecalThinker)
public:
	// -1 until the fade starts and takes the decal's alpha.
	double StartTrans = -1;

	void Serialize(FSerializer& arc) override;
	void Tick() override;
};

class DDecalStretcher : public DDecalThinker
{
	DECLARE_CLASS(DDecalStretcher, DDecalThinker)
public:
	double GoalX = 0;
	double StartX = 0;
	double GoalY = 0;
	double StartY = 0;
	bool bStretchX = false;
	bool bStretchY = false;
	bool bStarted = false;

	void Serialize(FSerializer& arc) override;
	void Tick() override;
};

class DDecalSlider : public DDecalThinker
{
	DECLARE_CLASS(DDecalSlider, DDecalThinker)
public:
	double DistY = 0;
	double StartY = 0;
	bool bStarted = false;

	void Serialize(FSerializer& arc) override;
	void Tick() override;
};

class DDecalColorer : public DDecalThinker
{
	DECLARE_CLASS(DDecalColorer, DDecalThinker)
public:
	// An alpha byte of 255: not yet taken from the decal.
	uint32_t StartColor = 0;
	uint32_t GoalColor = 0;

	void Serialize(FSerializer& arc) override;
	void Tick() override;
};

// The decal of the named definition on the wall the shooter looks at (or
// along direction), distance away at most.
void SprayDecal(AActor* shooter, const char* name, double distance = 172, const TVector3<double>& offset = {0, 0, 0},
	const TVector3<double>& direction = {0, 0, 0}, bool useBloodColor = false, uint32_t decalColor = 0,
	uint32_t translation = 0);
// Traces from (x, y, z) in sector along angle and sticks the definition's
// decal to the wall found; null when there is none.
DBaseDecal* ShootDecal(FLevelLocals* level, const FDecalBase* tpl, sector_t* sec, double x, double y, double z,
	DAngle angle, double tracedist, bool permanent);
// The decal the map's decal actor places on the wall behind it.
void SpawnDecal(AActor* decalActor);

EXTERN_CVAR(Int, cl_maxdecals)
