#pragma once
// The thinkers that map set-up creates for sector types and line specials:
// scrollers, pushers and thrusters, which keep the arguments they were
// constructed with until their play-time movement is built; the lights,
// doors and light transfers it also makes come with their own headers.

#include <utility>

#include "level/level_locals.h"
#include "level/tag_manager.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/sector_effect.h"
#include "simulation/specials/effects/light_effects.h"
#include "simulation/specials/effects/light_transfer.h"

class DScroller : public DThinker
{
	DECLARE_CLASS(DScroller, DThinker)
public:
	// Scrolls one sector plane, a carrying floor or one side's walls.
	void Construct(int type, double dx, double dy, sector_t* control, sector_t* sector, side_t* side, int accel,
		int scrollpos, int scrollmode);
	// Scrolls the walls of a model line.
	void Construct(double dx, double dy, const line_t* model, sector_t* control, int accel, int scrollpos);

	int m_Type = 0;
	double m_dx = 0, m_dy = 0;
	sector_t* m_Controller = nullptr;
	sector_t* m_Sector = nullptr;
	side_t* m_Side = nullptr;
	const line_t* m_Model = nullptr;
	int m_Accel = 0;
	int m_Parts = 7;
	int m_Flags = 15;
	// The control sector's floor plus ceiling height when the scroller was
	// made; displacement and accelerating scrollers move by its change.
	double m_LastHeight = 0;
};

class DPusher : public DThinker
{
	DECLARE_CLASS(DPusher, DThinker)
public:
	enum EPusher
	{
		p_push = 0,
		p_wind = 2,
		p_current = 3,
	};
	void Construct(int type, line_t* source, int magnitude, int angle, AActor* sourceThing, int affectee);
	int m_Type = 0;
	line_t* m_SourceLine = nullptr;
	int m_Magnitude = 0;
	int m_Angle = 0;
	AActor* m_Source = nullptr;
	int m_Affectee = 0;
};

class DThruster : public DThinker
{
	DECLARE_CLASS(DThruster, DThinker)
public:
	void Construct(sector_t* sector, double x, double y, int group, int location);
	sector_t* m_Sector = nullptr;
	double m_X = 0, m_Y = 0;
	int m_Group = 0;
	int m_Location = 0;
};

// Friction of the tagged sectors from a friction amount (a line length or a
// given strength, 100 the normal floor).
void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag);
