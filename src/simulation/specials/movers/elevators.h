#pragma once
// Elevators: a sector's floor and ceiling moved together by the same amount,
// the leading plane first, so the room keeps its height and the planes never
// cross.

#include "simulation/specials/movers/sector_effect.h"

class DElevator : public DMover
{
	DECLARE_CLASS(DElevator, DMover)
public:
	enum EElevator
	{
		elevateUp,
		elevateDown,
		elevateCurrent,
		// Both planes by a given amount.
		elevateRaise,
		elevateLower,
	};

	// Takes both plane slots and both plane interpolations.
	void Construct(sector_t* sector);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void Tick() override;

	EElevator m_Type = elevateUp;
	int m_Direction = 0;
	double m_FloorDestDist = 0;
	double m_CeilingDestDist = 0;
	double m_Speed = 0;
	DInterpolation* m_InterpCeiling = nullptr;
	DInterpolation* m_InterpFloor = nullptr;
};

// Starts an elevator of the kind on every free sector of the tag (tag 0:
// the line's back sector). elevateCurrent moves to the floor of the line's
// front sector at its first vertex and needs the line; height is the amount
// of the by-value kinds. True when one started.
bool EV_DoElevator(FLevelLocals* level, line_t* line, DElevator::EElevator type, double speed, double height, int tag);

