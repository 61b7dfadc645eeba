#include "simulation/movement/decals.h"

#include "simulation/movement/decal_library.h"
#include "simulation/movement/effects.h"

IMPLEMENT_CLASS(DBaseDecal, false, false)
IMPLEMENT_CLASS(DDecalThinker, false, true)

IMPLEMENT_POINTERS_START(DDecalThinker)
	IMPLEMENT_POINTER(TheDecal)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DDecalFader, false, false)
IMPLEMENT_CLASS(DDecalStretcher, false, false)
IMPLEMENT_CLASS(DDecalSlider, false, false)
IMPLEMENT_CLASS(DDecalColorer, false, false)

IMPLEMENT_CLASS(DImpactDecal, false, false)

namespace
{

void ReportImpactDecal(FName decalName, const TVector3<double>& pos, side_t* wall, F3DFloor* ffloor, uint32_t color,
	uint32_t translation)
{
	if (EffectRequestObserver == nullptr) return;
	FEffectRequest request;
	request.kind = FEffectRequest::ImpactDecal;
	request.pos = pos;
	request.decal = decalName;
	request.wall = wall;
	request.ffloor = ffloor;
	request.color = color;
	request.translation = translation;
	EffectRequestObserver(request);
}

} // namespace

DImpactDecal* DImpactDecal::StaticCreate(FLevelLocals*, FName decalName, const TVector3<double>& pos, side_t* wall,
	F3DFloor* ffloor, uint32_t color, uint32_t translation)
{
	ReportImpactDecal(decalName, pos, wall, ffloor, color, translation);
	return nullptr;
}

DImpactDecal* DImpactDecal::StaticCreate(FLevelLocals*, const FDecalTemplate* decal, const TVector3<double>& pos,
	side_t* wall, F3DFloor* ffloor, uint32_t color, uint32_t translation)
{
	if (decal == nullptr) return nullptr;
	ReportImpactDecal(decal->GetDecalName(), pos, wall, ffloor, color, translation);
	return nullptr;
}
