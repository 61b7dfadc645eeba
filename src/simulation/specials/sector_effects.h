#pragma once
// The thinkers that map set-up creates for sector types and line specials:
// lights, doors, scrollers, pushers, thrusters and light transfers. Each keeps
// the arguments it was constructed with; their play-time movement belongs to
// the sector movers.

#include <utility>

#include "level/level_locals.h"
#include "level/tag_manager.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/sector_effect.h"

class DLighting : public DSectorEffect
{
	DECLARE_CLASS(DLighting, DSectorEffect)
};

class DLightFlash : public DLighting
{
	DECLARE_CLASS(DLightFlash, DLighting)
public:
	void Construct(sector_t* sector);
	int m_MaxLight = 0, m_MinLight = 0;
};

class DPhased : public DLighting
{
	DECLARE_CLASS(DPhased, DLighting)
public:
	void Construct(sector_t* sector, int baseLevel, int phase);
	// Gives the chain of light-sequence sectors that starts next to this
	// one their own phased lights, each one step further through the cycle.
	void Propagate();
	int m_BaseLevel = 0;
	int m_Phase = 0;
};

class DStrobe : public DLighting
{
	DECLARE_CLASS(DStrobe, DLighting)
public:
	void Construct(sector_t* sector, int brightTime, int darkTime, bool inSync);
	int m_BrightTime = 0, m_DarkTime = 0;
	bool m_InSync = false;
	int m_MaxLight = 0, m_MinLight = 0;
	int m_Count = 0;
};

class DGlow : public DLighting
{
	DECLARE_CLASS(DGlow, DLighting)
public:
	void Construct(sector_t* sector);
	int m_MaxLight = 0, m_MinLight = 0;
};

class DFireFlicker : public DLighting
{
	DECLARE_CLASS(DFireFlicker, DLighting)
public:
	void Construct(sector_t* sector);
	int m_MaxLight = 0, m_MinLight = 0;
};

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

class DLightTransfer : public DThinker
{
	DECLARE_CLASS(DLightTransfer, DThinker)
public:
	void Construct(sector_t* source, int tag, bool floor);
	sector_t* m_Source = nullptr;
	int m_TargetTag = 0;
	bool m_CopyFloor = false;
	int m_LastLight = -1;
};

class DWallLightTransfer : public DThinker
{
	DECLARE_CLASS(DWallLightTransfer, DThinker)
public:
	void Construct(sector_t* source, int lineId, uint8_t flags);
	sector_t* m_Source = nullptr;
	int m_TargetID = 0;
	uint8_t m_Flags = 0;
	int m_LastLight = -1;
};


// Friction of the tagged sectors from a friction amount (a line length or a
// given strength, 100 the normal floor).
void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag);
