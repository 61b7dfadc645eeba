#include "simulation/specials/movers/waggles.h"

#include <cstdint>

#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/sector_queries.h"
#include "simulation/specials/saturating_ints.h"
#include "utility/dmath.h"

IMPLEMENT_CLASS(DWaggleBase, true, false)
IMPLEMENT_CLASS(DFloorWaggle, false, false)
IMPLEMENT_CLASS(DCeilingWaggle, false, false)

namespace
{

// Things a waggle does not fit are crushed by 1 a tic, never blocking it.
constexpr int WaggleCrush = 1;

}

void DWaggleBase::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "originaldist", m_OriginalDist, nullptr);
	::Serialize(arc, "accumulator", m_Accumulator, nullptr);
	::Serialize(arc, "accdelta", m_AccDelta, nullptr);
	::Serialize(arc, "targetscale", m_TargetScale, nullptr);
	::Serialize(arc, "scale", m_Scale, nullptr);
	::Serialize(arc, "scaledelta", m_ScaleDelta, nullptr);
	::Serialize(arc, "ticker", m_Ticker, nullptr);
	::Serialize(arc, "state", m_State, nullptr);
	// A damaged savegame's state outside the three fades the wave out.
	if (arc.isReading() && (m_State < WGLSTATE_EXPAND || m_State > WGLSTATE_REDUCE)) m_State = WGLSTATE_REDUCE;
}

void DFloorWaggle::Construct(sector_t* sector)
{
	DWaggleBase::Construct(sector);
	sector->floordata = this;
	m_Interpolation = sector->SetInterpolation(sector_t::FloorMove, true);
}

void DCeilingWaggle::Construct(sector_t* sector)
{
	DWaggleBase::Construct(sector);
	sector->ceilingdata = this;
	m_Interpolation = sector->SetInterpolation(sector_t::CeilingMove, true);
}

void DWaggleBase::DoWaggle(bool ceiling)
{
	sector_t* sector = m_Sector;
	if (sector == nullptr)
	{
		Destroy();
		return;
	}
	secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
	const int pos = ceiling ? sector_t::ceiling : sector_t::floor;

	switch (m_State)
	{
	case WGLSTATE_REDUCE:
		m_Scale -= m_ScaleDelta;
		if (m_Scale <= 0)
		{
			const double amount = (m_OriginalDist - plane.D) * plane.negiC;
			sector->AddPlaneTexZ(pos, amount);
			plane.D = m_OriginalDist;
			P_ChangeSector(sector, WaggleCrush, amount, pos, false, false);
			if (ceiling) sector->ceilingdata = nullptr;
			else sector->floordata = nullptr;
			Destroy();
			return;
		}
		break;
	case WGLSTATE_STABLE:
		if (m_Ticker != -1 && --m_Ticker == 0) m_State = WGLSTATE_REDUCE;
		break;
	case WGLSTATE_EXPAND:
		m_Scale += m_ScaleDelta;
		if (m_Scale >= m_TargetScale)
		{
			m_Scale = m_TargetScale;
			m_State = WGLSTATE_STABLE;
		}
		break;
	default:
		break;
	}

	m_Accumulator += m_AccDelta;
	const double oldD = plane.D;
	const double wave = 8 * fasttrig.sin(DegreesToBAM(m_Accumulator * 5.625)) * m_Scale;
	plane.D = m_OriginalDist - plane.normal.Z * wave;
	const double amount = (plane.D - oldD) * plane.negiC;
	sector->AddPlaneTexZ(pos, amount);
	P_Scroll3dMidtex(sector, WaggleCrush, amount, ceiling, false);
	P_MoveLinkedSectors(sector, WaggleCrush, amount, ceiling, false);
	P_ChangeSector(sector, WaggleCrush, amount, pos, false, false);
}

bool EV_StartWaggle(FLevelLocals* level, int tag, line_t* line, int height, int speed, int offset, int timer,
	bool ceiling)
{
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		if (PlaneMoving(sector, ceiling ? sector_t::ceiling : sector_t::floor)) continue;
		DWaggleBase* waggle = ceiling ? static_cast<DWaggleBase*>(CreateMover<DCeilingWaggle>(sector))
			: static_cast<DWaggleBase*>(CreateMover<DFloorWaggle>(sector));
		if (waggle == nullptr) continue;
		started = true;
		waggle->m_OriginalDist = ceiling ? sector->ceilingplane.D : sector->floorplane.D;
		waggle->m_Accumulator = offset;
		waggle->m_AccDelta = speed / 64.;
		waggle->m_TargetScale = height / 64.;
		waggle->m_Scale = 0;
		// The growth takes 35 tics plus up to three seconds for the largest
		// amplitude. Heights below -84 would make that 0 or fewer tics, an
		// amplitude step without end: they grow in one tic.
		const int64_t growth = 35 + int64_t(height) * 105 / 255;
		waggle->m_ScaleDelta = waggle->m_TargetScale / (growth > 0 ? growth : 1);
		// Seconds from a script may be any number: more tics than an int holds
		// are the most it holds, and a negative time, which would count down
		// without end, holds for good as 0 does.
		waggle->m_Ticker = timer <= 0 ? -1 : Saturated(int64_t(timer) * 35);
		waggle->m_State = DWaggleBase::WGLSTATE_EXPAND;
	}
	return started;
}
