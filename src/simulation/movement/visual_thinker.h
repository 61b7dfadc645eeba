#pragma once
// Visual thinkers: script-made decorations lighter than actors. Each carries
// one particle record and draws as a textured sprite or as a particle; the
// engine only moves it by its velocity, carries it across portals and keeps
// its subsector, and scripts change the rest every tic.

#include <cstdint>

#include "level/particles.h"
#include "objects/thinker.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/vectors.h"

class PClass;
struct FLevelLocals;
struct sector_t;
struct subsector_t;

enum : int
{
	STAT_VISUALTHINKER = 105,
};

// Bits of DVisualThinker::VisualThinkerFlags.
enum : int
{
	VISF_OFFSETX_AS_IS = 0x001,
	VISF_OFFSETY_AS_IS = 0x002,
	VISF_MIRRORX = 0x004,
	VISF_MIRRORY = 0x008,
	VISF_NOINTERPOLATE = 0x010,
	VISF_ADDLIGHT = 0x020,
	VISF_PARTICLEMASK = 0x1C0,
};

class DVisualThinker : public DThinker
{
	DECLARE_CLASS(DVisualThinker, DThinker)
public:
	// Null (with a message) for a class that is no visual thinker or is
	// abstract, and when the class's "BeginPlay" destroyed it.
	static DVisualThinker* NewVisualThinker(FLevelLocals* level, PClass* type);

	void Construct();
	void OnDestroy() override;
	void Tick() override;
	void Serialize(FSerializer& arc) override;
	// The stored form cannot give back the backward links of the level's
	// chain (their key repeats the position's): each restored thinker makes
	// its successor's again, and finds its subsector.
	void PostSerialize() override;

	void UpdateSector();
	void UpdateSector(subsector_t* subsector);
	void UpdateSpriteInfo();
	int GetRenderStyle() const { return PT.style; }
	bool ValidTexture() const;
	bool isFrozen() const;
	int GetLightLevel(sector_t* renderSector) const;
	TVector3<float> InterpolatedPosition(double ticFrac) const;
	float InterpolatedRoll(double ticFrac) const;
	void SetTranslation(FName name);
	int GetParticleType() const;
	float GetOffset(bool y) const;
	DVisualThinker* GetNext() const { return nextVisual; }

	// The level's chain, newest first.
	DVisualThinker* nextVisual = nullptr;
	DVisualThinker* prevVisual = nullptr;
	TVector3<double> Prev = { 0, 0, 0 };
	TVector2<double> Scale = { 1, 1 };
	TVector2<double> Offset = { 0, 0 };
	float PrevRoll = 0;
	int16_t LightLevel = -1;
	FTranslationID Translation;
	FTextureID animatedTexture;
	sector_t* cursector = nullptr;
	int VisualThinkerFlags = 0;
	particle_t PT;
	// The per-frame list of the visual thinkers in one subsector.
	DVisualThinker* nextInSubsector = nullptr;

private:
	void RestartAnimation();
};

// Once per frame: the visual thinkers of each subsector, for the renderers.
void P_FindVisualThinkerSubsectors(FLevelLocals* level);
// The first visual thinker of the subsector in this frame's lists.
DVisualThinker* FirstVisualThinker(FLevelLocals* level, const subsector_t* subsector);
