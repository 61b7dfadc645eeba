#include "simulation/specials/sector_effects.h"

#include <algorithm>

#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/sector_heights.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DLighting, true, false)
IMPLEMENT_CLASS(DLightFlash, false, false)
IMPLEMENT_CLASS(DPhased, false, false)
IMPLEMENT_CLASS(DStrobe, false, false)
IMPLEMENT_CLASS(DGlow, false, false)
IMPLEMENT_CLASS(DFireFlicker, false, false)
IMPLEMENT_CLASS(DScroller, false, false)
IMPLEMENT_CLASS(DPusher, false, true)
IMPLEMENT_POINTERS_START(DPusher)
IMPLEMENT_POINTER(m_Source)
IMPLEMENT_POINTERS_END
IMPLEMENT_CLASS(DThruster, false, false)
IMPLEMENT_CLASS(DLightTransfer, false, false)
IMPLEMENT_CLASS(DWallLightTransfer, false, false)

static FRandom pr_strobeflash("StrobeFlash");

namespace
{

sector_t* OtherSector(const line_t* line, const sector_t* sector)
{
	if (line->frontsector == sector) return line->backsector;
	if (line->backsector == sector) return line->frontsector;
	return nullptr;
}

// The dimmest light among the neighbours, or the sector's own when it is
// brighter than none of them.
int MinNeighborLight(const sector_t* sector, int max)
{
	int minLight = max;
	for (int i = 0; i < sector->LinesCount; i++)
	{
		const sector_t* other = OtherSector(sector->Lines[i], sector);
		if (other != nullptr && other->lightlevel < minLight) minLight = other->lightlevel;
	}
	return minLight;
}


}

void DLightFlash::Construct(sector_t* sector)
{
	m_Sector = sector;
	sector->lightingdata = this;
	m_MaxLight = sector->lightlevel;
	m_MinLight = MinNeighborLight(sector, sector->lightlevel);
}

void DPhased::Construct(sector_t* sector, int baseLevel, int phase)
{
	m_Sector = sector;
	sector->lightingdata = this;
	m_BaseLevel = baseLevel;
	m_Phase = phase;
}

// Light-sequence sectors alternate between the two sequence types (3 and 4)
// along the chain, so that a chain may touch itself without doubling back.
void DPhased::Propagate()
{
	enum
	{
		LightSequence = 3,
		LightSequenceAlt = 4,
	};
	TArray<sector_t*> chain;
	validcount++;
	sector_t* sector = m_Sector;
	int wanted = LightSequence;
	while (sector != nullptr)
	{
		sector->validcount = validcount;
		chain.Push(sector);
		sector_t* next = nullptr;
		for (int i = 0; i < sector->LinesCount && next == nullptr; i++)
		{
			sector_t* other = OtherSector(sector->Lines[i], sector);
			if (other != nullptr && other->validcount != validcount && other->special == wanted) next = other;
		}
		wanted = wanted == LightSequence ? LightSequenceAlt : LightSequence;
		sector = next;
	}
	// The 64 steps of the cycle are shared out evenly along the chain.
	const int count = int(chain.Size());
	int base = m_BaseLevel != 0 ? m_BaseLevel : m_Sector->lightlevel;
	m_BaseLevel = base;
	for (int i = 1; i < count; i++)
	{
		sector_t* member = chain[unsigned(i)];
		if (member->lightlevel != 0) base = member->lightlevel;
		SpawnLevelThinker<DPhased>(Level, STAT_LIGHT, member, base, i * 64 / count);
	}
}

void DStrobe::Construct(sector_t* sector, int brightTime, int darkTime, bool inSync)
{
	m_Sector = sector;
	sector->lightingdata = this;
	m_BrightTime = brightTime;
	m_DarkTime = darkTime;
	m_InSync = inSync;
	m_MaxLight = sector->lightlevel;
	m_MinLight = MinNeighborLight(sector, sector->lightlevel);
	if (m_MinLight == m_MaxLight) m_MinLight = 0;
	m_Count = inSync ? 1 : (pr_strobeflash() & 7) + 1;
}

void DGlow::Construct(sector_t* sector)
{
	m_Sector = sector;
	sector->lightingdata = this;
	m_MinLight = MinNeighborLight(sector, sector->lightlevel);
	m_MaxLight = sector->lightlevel;
}

void DFireFlicker::Construct(sector_t* sector)
{
	m_Sector = sector;
	sector->lightingdata = this;
	m_MaxLight = sector->lightlevel;
	m_MinLight = std::min(MinNeighborLight(sector, sector->lightlevel) + 16, m_MaxLight);
}


static double ControlHeight(const sector_t* control)
{
	if (control == nullptr) return 0;
	return control->GetPlaneTexZ(sector_t::floor) + control->GetPlaneTexZ(sector_t::ceiling);
}

void DScroller::Construct(int type, double dx, double dy, sector_t* control, sector_t* sector, side_t* side,
	int accel, int scrollpos, int scrollmode)
{
	m_Type = type;
	m_dx = dx;
	m_dy = dy;
	m_Controller = control;
	m_Sector = sector;
	m_Side = side;
	m_Accel = accel;
	m_Parts = scrollpos;
	m_Flags = scrollmode;
	m_LastHeight = ControlHeight(control);
}

void DScroller::Construct(double dx, double dy, const line_t* model, sector_t* control, int accel, int scrollpos)
{
	m_Type = 0;
	m_dx = dx;
	m_dy = dy;
	m_Model = model;
	m_Side = model != nullptr ? model->sidedef[0] : nullptr;
	m_Controller = control;
	m_Accel = accel;
	m_Parts = scrollpos;
	m_LastHeight = ControlHeight(control);
}

void DPusher::Construct(int type, line_t* source, int magnitude, int angle, AActor* sourceThing, int affectee)
{
	m_Type = type;
	m_SourceLine = source;
	m_Magnitude = magnitude;
	m_Angle = angle;
	m_Source = sourceThing;
	m_Affectee = affectee;
}

void DThruster::Construct(sector_t* sector, double x, double y, int group, int location)
{
	m_Sector = sector;
	m_X = x;
	m_Y = y;
	m_Group = group;
	m_Location = location;
}

void DLightTransfer::Construct(sector_t* source, int tag, bool floor)
{
	m_Source = source;
	m_TargetTag = tag;
	m_CopyFloor = floor;
}

void DWallLightTransfer::Construct(sector_t* source, int lineId, uint8_t flags)
{
	m_Source = source;
	m_TargetID = lineId;
	m_Flags = flags;
}

void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag)
{
	// An amount of 100 gives the normal floor's friction; the slope of the
	// line is the one mappers have tuned their ice and mud to.
	double friction = ((0x1EB8 * amount) / 0x80 + 0xD001) / 65536.;
	friction = std::clamp(friction, 0., 1.);
	const double moveFactor = FrictionToMoveFactor(friction);
	for (int index : SectorsTagged(level, tag))
	{
		sector_t& sector = level->sectors[unsigned(index)];
		sector.friction = friction;
		sector.movefactor = moveFactor;
		if (!alterFlag || friction != 0.90625) sector.Flags |= SECF_FRICTION;
		else sector.Flags &= ~uint32_t(SECF_FRICTION);
	}
}
