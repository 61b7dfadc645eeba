#include "simulation/specials/sector_effects.h"

#include <algorithm>
#include <cstdint>

#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/sector_heights.h"

IMPLEMENT_CLASS(DScroller, false, false)
IMPLEMENT_CLASS(DPusher, false, true)
IMPLEMENT_POINTERS_START(DPusher)
IMPLEMENT_POINTER(m_Source)
IMPLEMENT_POINTERS_END
IMPLEMENT_CLASS(DThruster, false, false)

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

void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag)
{
	// An amount of 100 gives the normal floor's friction; the slope of the
	// line is the one mappers have tuned their ice and mud to.
	// In 64 bits: scripts may pass amounts whose product leaves the int range,
	// which would wrap to a negative friction.
	double friction = double((int64_t(0x1EB8) * amount) / 0x80 + 0xD001) / 65536.;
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
